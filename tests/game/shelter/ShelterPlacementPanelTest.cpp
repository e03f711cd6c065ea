// The placement panel on its canvas and the shelter's scene controller, driven by the panel key and
// by clicks on the canvas buttons.
#include "engine/canvasui/Button.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/canvasui/Text.h"
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/shelter/SceneController/ShelterSceneController.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterObject.h"
#include "game/shelter/ShelterObjectPlacement.h"
#include "game/shelter/ShelterPlacementPanel.h"
#include "game/shelter/ShelterPlacementUIController.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Input::Key;
using Engine::Scene::GameObject;
using Shelter::ShelterPlacementUIController;

// Builds a catalog, a placement mode, a panel controller with its canvas and a scene controller in
// one scene, then drives them frame by frame. Key and mouse values are only queued; the
// processInput hook hands them to the game on the next harness step, so a queued value needs a
// step before its effect is checked. The tests also call Click on buttons directly, which needs no
// frame. Panel, placement and scene controller share the one placement component, so each test
// acts on one of them and checks that the others follow.
Engine::Scene::FrameHooks PanelHooks() {
    Engine::Scene::FrameHooks hooks;
    Engine::Physics::Physics2D::InstallHooks(hooks);
    hooks.processInput = [] { Engine::Input::InputSystem::Update(); };
    return hooks;
}

// The prefab is the same for each item and must equal the template name the fixture registers,
// because a placement creates its preview from that name.
Shelter::ShelterCatalogItem Item(std::string id, std::string type, std::string name, int cost) {
    Shelter::ShelterCatalogItem item;
    item.catalogId = std::move(id);
    item.objectType = std::move(type);
    item.name = std::move(name);
    item.cost = cost;
    item.prefab = "Thing";
    return item;
}

// The constructor fills the pointers below, and they are borrowed: the devices and components they
// point to are not deleted here.
class ShelterPanel : public ::testing::Test {
protected:
    ShelterPanel() {
        keyboard = &Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
        harness.Scenes().RegisterTemplate(
            "Thing", [](GameObject& root) { root.AddComponent<Engine::Physics::BoxCollider2D>(); });
        Engine::Scene::Scene& scene = harness.Scenes().ActiveScene();
        auto& catalog = scene.CreateGameObject("Catalog").AddComponent<Shelter::ShelterCatalog>();
        catalog.buildings = {Item("building_house", "building", "Дом", 100)};
        catalog.crops = {Item("crop_beet", "crop", "Свёкла", 5)};
        catalog.decorations = {Item("tool_axe", "tool", "Топор", 7)};
        // Runs once the three lists are filled. The status text checked further down counts 3
        // items, one from each list.
        catalog.InitializeCatalog();
        placement = &scene.CreateGameObject("Placement").AddComponent<Shelter::ShelterObjectPlacement>();
        panel = &scene.CreateGameObject("PanelController").AddComponent<ShelterPlacementUIController>();
        panel->shelterCatalog = &catalog;
        panel->shelterObjectPlacement = placement;
        Shelter::ShelterPlacementPanel::Build(scene, harness.Scenes(), *panel);
        controller = &scene.CreateGameObject("Controller").AddComponent<Shelter::ShelterSceneController>();
        // After these two frames the tests expect the controller to be initialized and the panel
        // to be still hidden.
        harness.Step(2);
    }
    ~ShelterPanel() override { harness.Teardown(); }

    // Press and release get a frame each, so a second Press of the same key is a new press and not
    // a key still held. One call therefore advances two frames.
    void Press(Key key) {
        keyboard->QueueKey(key, true);
        harness.Step();
        keyboard->QueueKey(key, false);
        harness.Step();
    }
    // The item buttons standing under the panel's list, by object name.
    std::vector<std::string> ItemButtons() const {
        std::vector<std::string> names;
        const Engine::Scene::Transform* list = panel->objectsContainer.Get();
        // The null test comes before ChildCount, so a missing list gives an empty result.
        for (std::size_t i = 0; list != nullptr && i < list->ChildCount(); ++i) {
            names.push_back(list->GetChild(i).gameObject().Name());
        }
        return names;
    }
    // Call it only after the panel was shown and with an index below the size of ItemButtons, as
    // neither the child nor its Button is checked. Here 0 is the house and 1 the beet.
    Engine::CanvasUi::Button& ItemButton(std::size_t index) const {
        return *panel->objectsContainer->GetChild(index)
                    .gameObject()
                    .GetComponent<Engine::CanvasUi::Button>();
    }
    std::string ModeText() const { return panel->currentModeText->GetText(); }

    // Declared first, so it exists before the constructor body uses it and outlives the other
    // members.
    TestSupport::FrameHarness harness{PanelHooks()};
    Engine::Input::Keyboard* keyboard = nullptr;
    Shelter::ShelterObjectPlacement* placement = nullptr;
    ShelterPlacementUIController* panel = nullptr;
    Shelter::ShelterSceneController* controller = nullptr;
};

TEST_F(ShelterPanel, PanelKeyShowsButtonsOfTheOfferedCategoriesAndHidesTheShownPanelAgain) {
    ASSERT_TRUE(controller->IsInitialized());
    EXPECT_FALSE(panel->IsShown()) << "hidden before the first frame";
    Press(Key::B);
    ASSERT_TRUE(panel->IsShown());
    // Buildings come before crops, and each name is "object-" followed by the catalog id. The axe
    // sits in the decorations list but has the type "tool", and it gets no button.
    EXPECT_EQ(ItemButtons(), (std::vector<std::string>{"object-building_house", "object-crop_beet"}))
        << "the tool is of no offered category";
    const auto* caption = ItemButton(0).gameObject().GetComponentInChildren<Engine::CanvasUi::Text>();
    ASSERT_NE(caption, nullptr);
    // The caption joins the item's name and its cost, here 100.
    EXPECT_EQ(caption->GetText(), "Дом ($100)");
    EXPECT_EQ(ModeText(), "Готов к размещению");

    Press(Key::B);
    EXPECT_FALSE(panel->IsShown()) << "the key that showed the panel hides it, with no placement under way";
    Press(Key::B);
    EXPECT_TRUE(panel->IsShown());
    // Two buttons after the second showing; keeping the old ones would give four.
    EXPECT_EQ(ItemButtons().size(), 2u) << "the buttons are rebuilt, not added again";
}

TEST_F(ShelterPanel, ChosenItemIsPlacedWhileThePanelHidesAndTheModeTextReturnsToReady) {
    Press(Key::B);
    ASSERT_TRUE(ItemButton(0).Click());
    EXPECT_TRUE(placement->IsPlacing());
    EXPECT_EQ(placement->CurrentCatalogId(), std::optional<std::string>("building_house"));
    EXPECT_TRUE(panel->IsPlacementActive());
    EXPECT_EQ(panel->SelectedCatalogId(), std::optional<std::string>("building_house"));
    EXPECT_EQ(ModeText(), "Размещение: Дом");

    // Each click turns the preview by 45 degrees: 0 + 45 = 45, then two left turns give 45 - 90 =
    // -45.
    panel->rotateRightButton->Click();
    EXPECT_FLOAT_EQ(placement->CurrentPreview()->transform().Rotation(), 45.0f);
    panel->rotateLeftButton->Click();
    panel->rotateLeftButton->Click();
    EXPECT_FLOAT_EQ(placement->CurrentPreview()->transform().Rotation(), -45.0f);

    // During a placement the key still hides the panel and clears its active flag, while the
    // placement component keeps its own state.
    Press(Key::B);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(panel->IsPlacementActive());
    EXPECT_TRUE(placement->IsPlacing()) << "hiding the panel leaves the placement going";

    // Placing directly, without a pointer, ends the mode. The panel is hidden by now, yet its text
    // and selection must still be reset.
    placement->PlaceObject({3.0f, 2.0f, 0.0f});
    EXPECT_FALSE(placement->IsPlacing());
    EXPECT_EQ(ModeText(), "Готов к размещению");
    EXPECT_FALSE(panel->SelectedCatalogId().has_value());
}

TEST_F(ShelterPanel, CancelButtonEndsThePlacementAndTheStatusFollowsIt) {
    Press(Key::B);
    ItemButton(1).Click();
    // The status is taken before the cancel, since the same call gives other lines afterwards.
    const std::string placing = controller->GetShelterStatus();
    EXPECT_NE(placing.find("ShelterObjectPlacement: Размещение\n"), std::string::npos) << placing;
    EXPECT_NE(placing.find("PlacementUI: Активен\n"), std::string::npos) << placing;

    panel->cancelButton->Click();
    EXPECT_FALSE(placement->IsPlacing());
    EXPECT_EQ(ModeText(), "Готов к размещению");
    // The whole text is compared, so line order and line ends count too. The two missing
    // components are ones the fixture does not create.
    EXPECT_EQ(controller->GetShelterStatus(),
              "=== Статус убежища ===\n"
              "ShelterBootLoader: Не найден\n"
              "ShelterCatalog: 3 объектов\n"
              "ShelterObjectPlacement: Ожидание\n"
              "RaidZoneManager: Не найден\n"
              "PlacementUI: Скрыт\n");
}

// A click on a panel button during a placement is the button's: nothing is placed under it.
TEST_F(ShelterPanel, ClickOnThePanelPlacesNothingUnderIt) {
    auto& mouse = Engine::Input::InputSystem::AddDevice<Engine::Input::Mouse>("Mouse");
    GameObject& ground = GameObject::Create("Ground");
    // The box reaches 200 units from its centre each way, which gives the pointer ground to land
    // on.
    auto& box = ground.AddComponent<Engine::Physics::BoxCollider2D>();
    box.SetSize({400.0f, 400.0f});
    box.SetIsTrigger(true);
    Press(Key::B);
    ItemButton(0).Click();
    const auto rect = Engine::CanvasUi::RectTransform::ScreenRectOf(
        panel->cancelButton->gameObject(),
        {Engine::Platform::Screen::Width(), Engine::Platform::Screen::Height()});
    ASSERT_TRUE(rect.has_value());
    // The centre of the button's rectangle: with x = 100 and a width of 80 the pointer goes to
    // 140.
    mouse.QueueValue("position",
                     Engine::Vector2(rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f));
    // The pointer arrives one frame before the button goes down, so the press already happens over
    // the panel.
    harness.Step();
    mouse.QueueValue("leftButton", 1.0f);
    harness.Step();
    mouse.QueueValue("leftButton", 0.0f);
    harness.Step();
    // The mode is still on and no ShelterObject exists, so this click neither placed nor ended
    // anything.
    EXPECT_TRUE(placement->IsPlacing());
    EXPECT_TRUE(Engine::Scene::Object::FindObjectsOfType<Shelter::ShelterObject>().empty());
}

// The fixture creates no boot loader. The capture must exist before the call to hold its messages,
// and the missing second message shows that the refusal comes before the save is announced.
TEST_F(ShelterPanel, ForceSaveWithoutTheBootOnlyWarns) {
    Engine::ConsoleCapture console;
    controller->ForceSaveShelter();
    EXPECT_TRUE(console.Contains("Невозможно сохранить убежище: ShelterBootLoader не найден"));
    EXPECT_FALSE(console.Contains("Принудительное сохранение убежища..."));
}

}  // namespace
