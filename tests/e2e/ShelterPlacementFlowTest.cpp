// Building placement in the shelter, end to end: the real composition headless against the devserver,
// the panel key, a canvas item button, the pointer over the ground and E to turn; the save reaches the
// game server's storage, and a fresh run of the client on the same data folder restores the building
// and the player where they were.
#include "engine/async/Task.h"
#include "engine/canvasui/Button.h"
#include "engine/canvasui/CanvasPass.h"
#include "engine/canvasui/Text.h"
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera2D.h"
#include "engine/render/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/camera/PixelPerfectCamera.h"
#include "game/camera/WorldView.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/shelter/ShelterObject.h"
#include "game/shelter/ShelterObjectPlacement.h"
#include "game/shelter/ShelterPlacementUIController.h"
#include "tests/e2e/ClientFlow.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

using E2eTest::ClientRun;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Input::Key;

// A free spot of the shelter's ground south-west of the spawn point (20, -16), away from the paths
// the map's triggers stand on; the placement snaps it to (16, -19).
constexpr Vector2 TARGET{16.3f, -19.4f};
const Vector3 PLACED{16.0f, -19.0f, 0.0f};
constexpr const char* BUILDING = "building_workbench";

class ShelterPlacementFlow : public E2eTest::ClientFlow {
protected:
    // Into the shelter from the sign-in (first run) or straight from the hub (a later run), with a
    // virtual keyboard and mouse.
    // beforeStart runs once the hub has loaded the progress, just before the start button.
    SceneBootLoaders::ShelterBootLoader* EnterShelter(ClientRun& client,
                                                      const std::function<void()>& beforeStart = {}) {
        keyboard = &Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
        mouse = &Engine::Input::InputSystem::AddDevice<Engine::Input::Mouse>("Mouse");
        EXPECT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest") || client.Shows("hub-root"); }));
        if (client.Shows("btn-guest")) {
            EXPECT_TRUE(driver.Click("btn-guest"));
        }
        EXPECT_TRUE(client.RunUntil([&] { return client.Shows("hub-root"); }));
        client.RunUntil([] { return false; }, 30);  // the hub's progress load
        if (beforeStart) {
            beforeStart();
        }
        EXPECT_TRUE(driver.Click("btn-start-game")) << driver.LastError();
        SceneBootLoaders::ShelterBootLoader* boot = nullptr;
        const std::size_t readyBefore = console.Count("Убежище готово");
        EXPECT_TRUE(client.RunUntil(
            [&] {
                boot = Engine::Scene::Object::FindObjectOfType<SceneBootLoaders::ShelterBootLoader>();
                return boot != nullptr && console.Count("Убежище готово") > readyBefore;
            },
            40000))
            << "the shelter never became ready";
        return boot;
    }
    // B, the workbench's button, the pointer over the target and a left click.
    void PlaceWorkbench(ClientRun& client) {
        Press(client, Key::B);
        Engine::CanvasUi::Button* item = CanvasButton(std::string("object-") + BUILDING);
        ASSERT_NE(item, nullptr) << "no button for the workbench";
        ASSERT_TRUE(item->Click());
        PointAt(client, TARGET);
        LeftClick(client);
    }
    void Press(ClientRun& client, Key key) {
        keyboard->QueueKey(key, true);
        client.RunUntil([] { return false; }, 2);
        keyboard->QueueKey(key, false);
        client.RunUntil([] { return false; }, 2);
    }
    // The pointer over a world point as the shelter's camera shows it.
    void PointAt(ClientRun& client, Vector2 world) {
        const auto* camera = Engine::Scene::Object::FindObjectOfType<Ui::Control::PixelPerfectCamera>();
        ASSERT_NE(camera, nullptr);
        const Engine::Render::Camera2D view =
            camera->View(Engine::Platform::Screen::Width(), Engine::Platform::Screen::Height());
        mouse->QueueValue("position", view.WorldToScreen(world));
        client.RunUntil([] { return false; }, 2);
    }
    void LeftClick(ClientRun& client) {
        mouse->QueueValue("leftButton", 1.0f);
        client.RunUntil([] { return false; }, 1);
        mouse->QueueValue("leftButton", 0.0f);
        client.RunUntil([] { return false; }, 1);
    }
    static Engine::CanvasUi::Button* CanvasButton(const std::string& name) {
        for (auto* button : Engine::Scene::Object::FindObjectsOfType<Engine::CanvasUi::Button>()) {
            if (button->gameObject().Name() == name) {
                return button;
            }
        }
        return nullptr;
    }
    // The frame as the game draws it: the world, the canvas, then the markup UI.
    void Screenshot(const std::string& name) {
        Engine::Render::Window& window = driver.GetWindow();
        driver.Runtime().Update();
        window.BeginFrame({0.06f, 0.07f, 0.09f, 1.0f});
        EXPECT_GT(Ui::Control::DrawWorld(window.GetRenderer()), 0u) << "no world drawn";
        Engine::CanvasUi::CanvasPass::Draw(window.GetRenderer());
        driver.Runtime().Render();
        window.Present();
        EXPECT_TRUE(window.SaveScreenshot(ClientFlow::Screenshot(name).string()));
    }

    Engine::ConsoleCapture console;
    Engine::Input::Keyboard* keyboard = nullptr;
    Engine::Input::Mouse* mouse = nullptr;
};

TEST_F(ShelterPlacementFlow, ShelterBuildingPlacedWithThePanelIsSavedAndRestoredByTheNextRun) {
    Vector3 playerAtSave;
    {
        ClientRun client(driver, data, Environment());
        SceneBootLoaders::ShelterBootLoader* boot = EnterShelter(client);
        ASSERT_NE(boot, nullptr);
        ASSERT_NE(boot->PlayerInstance(), nullptr);
        // A step away from the spawn point, so that the restored position tells itself apart.
        keyboard->QueueKey(Key::D, true);
        client.RunUntil([] { return false; }, 40);
        keyboard->QueueKey(Key::D, false);
        client.RunUntil([] { return false; }, 10);

        auto* panel = Engine::Scene::Object::FindObjectOfType<Shelter::ShelterPlacementUIController>();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->IsShown());
        Press(client, Key::B);
        ASSERT_TRUE(panel->IsShown()) << "B opens the panel";
        Engine::CanvasUi::Button* item = CanvasButton(std::string("object-") + BUILDING);
        ASSERT_NE(item, nullptr) << "no button for the workbench";
        const auto* caption = item->gameObject().GetComponentInChildren<Engine::CanvasUi::Text>();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetText(), "Верстак ($150)");
        ASSERT_TRUE(item->Click());

        auto* placement = Engine::Scene::Object::FindObjectOfType<Shelter::ShelterObjectPlacement>();
        ASSERT_NE(placement, nullptr);
        ASSERT_TRUE(placement->IsPlacing());
        PointAt(client, TARGET);
        ASSERT_NE(placement->CurrentPreview(), nullptr);
        EXPECT_EQ(placement->CurrentPreview()->transform().Position(), PLACED) << "snapped to the grid";
        Press(client, Key::E);
        EXPECT_FLOAT_EQ(placement->CurrentPreview()->transform().Rotation(), 45.0f);
        Screenshot("shelter-placement-preview");

        playerAtSave = boot->PlayerInstance()->transform().Position();
        LeftClick(client);
        EXPECT_FALSE(placement->IsPlacing());
        ASSERT_TRUE(client.RunUntil([&] { return console.Contains("Убежище сохранено: 1 объектов"); }, 3000))
            << "the placement was not saved";
        Press(client, Key::B);
        EXPECT_FALSE(panel->IsShown()) << "B hides the shown panel again";
        client.RunUntil([] { return false; }, 5);
        Screenshot("shelter-placed-building");
    }
    const auto writes = GameServerPaths();
    EXPECT_NE(std::find(writes.begin(), writes.end(), "PUT /v2/storage"), writes.end());

    // A new run of the client: a fresh world and composition on the same data folder and servers.
    console.Clear();
    ClientRun second(driver, data, Environment());
    SceneBootLoaders::ShelterBootLoader* boot = EnterShelter(second);
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(console.Contains("Загружено 1 объектов убежища"));
    const auto& restored = boot->InstantiatedShelterObjects();
    ASSERT_EQ(restored.size(), 1u);
    const Shelter::ShelterObject* building = restored[0].Get();
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->CatalogId(), BUILDING);
    EXPECT_EQ(building->ObjectType(), "building");
    EXPECT_FALSE(building->ObjectId().empty());
    EXPECT_EQ(building->transform().Position(), PLACED);
    EXPECT_FLOAT_EQ(building->transform().Rotation(), 45.0f);
    const Vector3 player = boot->PlayerInstance()->transform().Position();
    EXPECT_NEAR(player.x, playerAtSave.x, 0.01f);
    EXPECT_NEAR(player.y, playerAtSave.y, 0.01f);
    EXPECT_GT(std::abs(player.x - 20.0f), 0.2f) << "the player stands where it was saved, not at the spawn";
}

// Saves asked for one right after the other (a placement's and a force-save, say) reach storage one at
// a time, and the state asked for last is what storage keeps.
TEST_F(ShelterPlacementFlow, ShelterSavesAskedForInQuickSuccessionLeaveTheLaterStateStored) {
    ClientRun client(driver, data, Environment());
    SceneBootLoaders::ShelterBootLoader* boot = EnterShelter(client);
    ASSERT_NE(boot, nullptr);
    Engine::Scene::GameObject* player = boot->PlayerInstance();
    ASSERT_NE(player, nullptr);
    const std::size_t savedBefore = console.Count("Убежище сохранено");
    // Each save takes the player's position when it is asked for.
    player->transform().SetPosition({12.0f, -10.0f, 0.0f});
    Engine::Async::Forget(boot->SaveShelterStateAsync(), "first save");
    player->transform().SetPosition({14.0f, -12.0f, 0.0f});
    Engine::Async::Forget(boot->SaveShelterStateAsync(), "second save");
    ASSERT_TRUE(client.RunUntil([&] { return console.Count("Убежище сохранено") >= savedBefore + 2; }, 3000));

    const std::vector<std::string> stored = gameServer->StoredValues("player_progress", "main_progress");
    ASSERT_EQ(stored.size(), 1u);
    const nlohmann::json document = nlohmann::json::parse(stored[0]);
    EXPECT_FLOAT_EQ(document.at("lastShelterPosition").at("x").get<float>(), 14.0f);
    EXPECT_FLOAT_EQ(document.at("lastShelterPosition").at("y").get<float>(), -12.0f);
}

// The restore's read of the progress fails; pausing, placing and quitting afterwards must leave the
// stored document exactly as it was.
struct LoadFault {
    std::string name;
    std::function<void(Devserver::GameServer&)> apply;
};

void PrintTo(const LoadFault& value, std::ostream* out) {
    *out << value.name;
}

class ShelterPlacementAfterFailedLoad : public ShelterPlacementFlow,
                                        public ::testing::WithParamInterface<LoadFault> {};

TEST_P(ShelterPlacementAfterFailedLoad, ShelterWritesNothingOverTheStoredProgress) {
    {
        ClientRun first(driver, data, Environment());
        ASSERT_NE(EnterShelter(first), nullptr);
        PlaceWorkbench(first);
        ASSERT_TRUE(first.RunUntil([&] { return console.Contains("Убежище сохранено: 1 объектов"); }, 3000));
    }
    const std::vector<std::string> stored = gameServer->StoredValues("player_progress", "main_progress");
    ASSERT_EQ(stored.size(), 1u);

    ClientRun client(driver, data, Environment());
    SceneBootLoaders::ShelterBootLoader* boot =
        EnterShelter(client, [this] { GetParam().apply(*gameServer); });
    ASSERT_NE(boot, nullptr);
    gameServer->ClearFaults();
    gameServer->SetResponseDelay(std::chrono::milliseconds(0));
    gameServer->ClearRequestLog();
    EXPECT_TRUE(console.Contains("Прогресс не загружен") || console.Contains("Ошибка загрузки убежища"));

    client.harness->Loop().SetPaused(true);
    client.RunUntil([] { return false; }, 5);
    client.harness->Loop().SetPaused(false);
    PlaceWorkbench(client);
    client.harness->Loop().RequestQuit();
    client.RunUntil([] { return false; }, 60);

    // The pause, the placement and the quit each asked for a save, and each was refused.
    EXPECT_GE(console.Count("Убежище не восстановлено — сохранение пропущено"), 3u);
    EXPECT_EQ(gameServer->StoredValues("player_progress", "main_progress"), stored);
    for (const std::string& request : GameServerPaths()) {
        EXPECT_EQ(request.rfind("PUT /v2/storage", 0), std::string::npos) << "a write reached the server";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ShelterPlacementAfterFailedLoad,
    ::testing::Values(LoadFault{"ServerError",
                                [](Devserver::GameServer& server) {
                                    server.SetFault("/v2/storage", 503, "{}");
                                }},
                      LoadFault{"MalformedBody",
                                [](Devserver::GameServer& server) {
                                    server.SetFault("/v2/storage", 200, "{\"objects\": [tru");
                                }},
                      LoadFault{"DroppedConnection",
                                [](Devserver::GameServer& server) { server.DropRequests("/v2/storage"); }},
                      LoadFault{"TimeOut",
                                [](Devserver::GameServer& server) {
                                    server.SetResponseDelay(std::chrono::milliseconds(10500));
                                }}),
    TestSupport::ByName());

}  // namespace
