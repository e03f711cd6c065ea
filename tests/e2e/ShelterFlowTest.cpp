// The shelter walked with the keyboard: the real composition headless against the devserver, the hub's
// start button into "Shelter", a virtual keyboard driving the player through the input actions.
#include "engine/canvas/TextBlock.h"
#include "engine/canvasui/CanvasInput.h"
#include "engine/canvasui/CanvasPass.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/canvasui/Text.h"
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/lights2d/Light2D.h"
#include "engine/render/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"
#include "game/camera/WorldView.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/screens/GameMenu/MenuButtonBridge.h"
#include "game/screens/Quest/QuestModalController.h"
#include "game/screens/Raid/RaidModalController.h"
#include "game/shelter/RaidEntryZone.h"
#include "game/shelter/SceneController/ShelterSceneController.h"
#include "tests/e2e/ClientFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using E2eTest::ClientRun;
using Engine::Input::Key;

// The shelter map in world units (one per tile, y up, the top-left corner at the origin): the spawn
// point at (20, -16), the west fence's inner face at x = 1, the offline field's entry zone at
// x 19..22, y -6..-3, the quest board's area at x 22..25, y -14..-11.
constexpr float SPAWN_X = 20.0f;
constexpr float WEST_FENCE = 1.0f;
constexpr float PLAYER_RADIUS = 0.3f;

class ShelterFlow : public E2eTest::ClientFlow {
protected:
    // Signs in as a guest, starts the game from the hub and waits until the shelter is ready, with a
    // virtual keyboard for the player.
    SceneBootLoaders::ShelterBootLoader* EnterShelter(ClientRun& client) {
        keyboard = &Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
        EXPECT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest"); }));
        EXPECT_TRUE(driver.Click("btn-guest"));
        EXPECT_TRUE(client.RunUntil([&] { return client.Shows("hub-root"); }));
        client.RunUntil([] { return false; }, 30);  // the hub's progress load
        EXPECT_TRUE(driver.Click("btn-start-game")) << driver.LastError();
        SceneBootLoaders::ShelterBootLoader* boot = nullptr;
        EXPECT_TRUE(client.RunUntil([&] {
            boot = Engine::Scene::Object::FindObjectOfType<SceneBootLoaders::ShelterBootLoader>();
            return boot != nullptr && console.Contains("Убежище готово");
        })) << "the shelter never became ready";
        return boot;
    }

    Engine::Vector3 Position(SceneBootLoaders::ShelterBootLoader& boot) {
        return boot.PlayerInstance()->transform().Position();
    }
    // Holds a key until the condition holds (at most maxFrames frames), then lets it go.
    bool Walk(ClientRun& client, Key key, const std::function<bool()>& until, int maxFrames = 900) {
        keyboard->QueueKey(key, true);
        const bool reached = client.RunUntil(until, maxFrames);
        keyboard->QueueKey(key, false);
        client.RunUntil([] { return false; }, 10);  // comes to a stop
        return reached;
    }
    void Press(ClientRun& client, Key key) {
        keyboard->QueueKey(key, true);
        client.RunUntil([] { return false; }, 2);
        keyboard->QueueKey(key, false);
        client.RunUntil([] { return false; }, 2);
    }
    // The world through the shelter's camera with the canvases and the UI over it, as the game draws a
    // frame.
    void ShelterScreenshot(const std::string& name) {
        Engine::Render::Window& window = driver.GetWindow();
        driver.Runtime().Update();
        window.BeginFrame({0.06f, 0.07f, 0.09f, 1.0f});
        EXPECT_GT(Ui::Control::DrawWorld(window.GetRenderer()), 0u) << "no world drawn";
        Engine::CanvasUi::CanvasPass::Draw(window.GetRenderer());
        driver.Runtime().Render();
        window.Present();
        EXPECT_TRUE(window.SaveScreenshot(Screenshot(name).string()));
    }
    bool RaidModalShown() {
        auto* modal = Engine::Scene::Object::FindObjectOfType<Ui::Raid::RaidModalController>(true);
        return modal != nullptr && modal->gameObject().ActiveSelf();
    }

    Engine::ConsoleCapture console;
    Engine::Input::Keyboard* keyboard = nullptr;
};

TEST_F(ShelterFlow, ShelterPlayerStopsAtTheFenceAndARaidEntryZoneOpensAndClosesItsCard) {
    ClientRun client(driver, data, Environment());
    SceneBootLoaders::ShelterBootLoader* boot = EnterShelter(client);
    ASSERT_NE(boot, nullptr);
    ASSERT_NE(boot->PlayerInstance(), nullptr);
    EXPECT_NEAR(Position(*boot).x, SPAWN_X, 0.01f);
    EXPECT_TRUE(console.Contains("Зона перехода 'raid_entry_raid_field' → 'raid_field'"));

    // West along the road to the fence, which holds the player back.
    EXPECT_FALSE(Walk(
        client, Key::A, [&] { return Position(*boot).x < WEST_FENCE; }, 600))
        << "walked through the fence to x = " << Position(*boot).x;
    EXPECT_LT(Position(*boot).x, WEST_FENCE + PLAYER_RADIUS + 0.2f) << "never reached the fence";
    EXPECT_FALSE(RaidModalShown());
    ShelterScreenshot("shelter-player-at-the-fence");

    // Back east, then north into the offline field's entry zone.
    ASSERT_TRUE(Walk(client, Key::D, [&] { return Position(*boot).x > SPAWN_X + 0.3f; }));
    ASSERT_TRUE(Walk(client, Key::W, [&] { return RaidModalShown(); }));
    EXPECT_GT(Position(*boot).y, -6.0f - PLAYER_RADIUS - 0.1f);
    EXPECT_TRUE(client.Shows("map-raid_field"));
    EXPECT_FALSE(driver.Exists("map-birch_grove"));
    auto card = driver.Find("map-raid_field");
    ASSERT_NE(card, nullptr);
    std::vector<std::string> texts;
    for (const auto& label : card->Query<Engine::Ui::Label>()) {
        texts.push_back(label->Text());
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Поле"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Легко"), texts.end());
    ShelterScreenshot("shelter-raid-entry-modal");

    // South out of the zone: the modal closes.
    ASSERT_TRUE(Walk(client, Key::S, [&] { return !RaidModalShown(); }));
    EXPECT_LT(Position(*boot).y, -6.0f + PLAYER_RADIUS);

    // Just outside, the zone's light glows in its colour over the ground beside the player.
    Shelter::RaidEntryZone* zone = nullptr;
    for (auto* candidate : Engine::Scene::Object::FindObjectsOfType<Shelter::RaidEntryZone>()) {
        if (candidate->LocationSlug() == "raid_field") {
            zone = candidate;
        }
    }
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(zone->zoneLight);
    ShelterScreenshot("shelter-lit-raid-entry-zone");
    EXPECT_TRUE(zone->zoneLight->IsVisible());
    EXPECT_EQ(zone->zoneLight->GetColor(), zone->zoneColor);
}

TEST_F(ShelterFlow, ShelterQuestBoardOpensWithUseAndTabTogglesTheInventory) {
    ClientRun client(driver, data, Environment());
    SceneBootLoaders::ShelterBootLoader* boot = EnterShelter(client);
    ASSERT_NE(boot, nullptr);
    ASSERT_NE(boot->PlayerInstance(), nullptr);

    // North beside the road, then east into the board's area.
    ASSERT_TRUE(Walk(client, Key::W, [&] { return Position(*boot).y > -12.5f; }));
    ASSERT_TRUE(Walk(client, Key::D, [&] { return Position(*boot).x > 23.0f; }));
    Press(client, Key::E);  // Use
    auto* quest = Engine::Scene::Object::FindObjectOfType<Ui::Quest::QuestModalController>(true);
    ASSERT_NE(quest, nullptr);
    EXPECT_TRUE(quest->gameObject().ActiveSelf()) << "Use at the board opened no quest";
    EXPECT_EQ(quest->CurrentQuestId(), "quest_iron_ore");
    EXPECT_TRUE(client.Shows("quest-root"));
    quest->Close();
    client.RunUntil([] { return false; }, 2);

    Press(client, Key::Tab);
    EXPECT_TRUE(client.Shows("inventory-root"));
    ShelterScreenshot("shelter-inventory");
    Press(client, Key::Tab);
    EXPECT_FALSE(client.Shows("inventory-root"));
}

TEST_F(ShelterFlow, ShelterMenuButtonOpensThePauseMenuWithAMouseClick) {
    ClientRun client(driver, data, Environment());
    // As the program hears the pointer: the markup UI first, then the canvases.
    Engine::CanvasUi::CanvasInput canvasInput(driver.GetWindow(),
                                              [this] { return driver.Runtime().IsPointerOverUi(); });
    canvasInput.SetOutputSize(driver.GetWindow().Width(), driver.GetWindow().Height());
    ASSERT_NE(EnterShelter(client), nullptr);
    EXPECT_FALSE(client.Shows("btn-logout"));

    auto* bridge = Engine::Scene::Object::FindObjectOfType<Ui::MenuButtonBridge>();
    ASSERT_NE(bridge, nullptr) << "the shelter has no menu button";
    const auto rect = Engine::CanvasUi::RectTransform::ScreenRectOf(
        bridge->gameObject(), {driver.GetWindow().Width(), driver.GetWindow().Height()});
    ASSERT_TRUE(rect.has_value());
    ShelterScreenshot("shelter-menu-button");
    driver.ClickAt(rect->x + rect->width / 2.0f, rect->y + rect->height / 2.0f);
    client.RunUntil([] { return false; }, 2);
    EXPECT_TRUE(client.Shows("btn-logout")) << "the click did not open the menu";
    ShelterScreenshot("shelter-menu-open");

    ASSERT_TRUE(driver.Click("btn-close")) << driver.LastError();
    client.RunUntil([] { return false; }, 2);
    EXPECT_FALSE(client.Shows("btn-logout"));
}

TEST_F(ShelterFlow, ShelterDeveloperPanelStaysClearOfTheDebugOverlay) {
    ClientRun client(driver, data, Environment(), {.developerWidgets = true});
    ASSERT_NE(EnterShelter(client), nullptr);

    Engine::Scene::GameObject* panel = Engine::Scene::GameObject::Find("DeveloperPanel");
    ASSERT_NE(panel, nullptr) << "the shelter has no developer panel";
    const auto rect = Engine::CanvasUi::RectTransform::ScreenRectOf(
        *panel, {driver.GetWindow().Width(), driver.GetWindow().Height()});
    ASSERT_TRUE(rect.has_value());
    using Shelter::ShelterSceneController;
    const Engine::Render::PixelRect overlay{
        ShelterSceneController::DEBUG_AREA_X, ShelterSceneController::DEBUG_AREA_Y,
        ShelterSceneController::DEBUG_AREA_WIDTH, ShelterSceneController::DEBUG_AREA_HEIGHT};
    const auto common = rect->Intersect(overlay);
    EXPECT_TRUE(common.width <= 0.0f || common.height <= 0.0f)
        << "the developer panel at x = " << rect->x << " lies under the debug overlay";
    EXPECT_LE(rect->Right(), static_cast<float>(driver.GetWindow().Width()));

    // Each single value fits its row: a longer one would break onto the next row and cover it.
    Engine::Scene::Transform* user = panel->transform().Find("User/Value");
    ASSERT_NE(user, nullptr);
    auto* userText = user->gameObject().GetComponent<Engine::CanvasUi::Text>();
    ASSERT_NE(userText, nullptr);
    EXPECT_TRUE(client.RunUntil([&] { return userText->GetText().size() >= 36; }, 600))
        << userText->GetText();
    for (const char* row : {"Version/Value", "Backend/Value", "User/Value"}) {
        Engine::Scene::Transform* value = panel->transform().Find(row);
        ASSERT_NE(value, nullptr) << row;
        const auto* text = value->gameObject().GetComponent<Engine::CanvasUi::Text>();
        const auto valueRect = Engine::CanvasUi::RectTransform::ScreenRectOf(
            value->gameObject(), {driver.GetWindow().Width(), driver.GetWindow().Height()});
        ASSERT_TRUE(valueRect.has_value());
        EXPECT_EQ(Engine::Canvas::LayoutText(text->GetText(), *valueRect, text->Style()).size(), 1u)
            << row << " breaks: " << text->GetText();
    }
    ShelterScreenshot("shelter-developer-widgets");
}

}  // namespace
