/*
 * Drives the orientation manager and the on-screen touch controls by changing the simulated screen
 * and stepping a manual clock, then reads back the scaling, style classes, paddings and active
 * flags they leave. The screen size, safe area and resource root are set through static calls, so
 * each test sets what it needs before it makes the component, and later changes are checked after
 * a frame, a scan interval or an explicit apply. The manager and the canvas controller judge the
 * screen shape separately: a square is landscape for the first and portrait for the second.
 */
#include "engine/core/Console.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/UiDocument.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualElement.h"
#include "game/screens/Responsive/JoystickUIController.h"
#include "game/screens/Responsive/MobileButtonsUIController.h"
#include "game/screens/Responsive/ResponsiveUiManager.h"
#include "game/screens/Responsive/UIController.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Engine::Platform::Screen;
using Engine::Scene::GameObject;
using Ui::Control::ResponsiveUiManager;

// A resource folder with a 1920 x 1080 "UI/PanelSettings" (or none), a manual clock, a clean screen.
class ResponsiveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folder.
        resources = std::filesystem::temp_directory_path() /
                    ("responsive-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(resources);
        std::filesystem::create_directories(resources / "UI");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it. The match of 0.5 is neither the 0 nor the 1 the manager writes, so a
        // test can tell that it was replaced.
        std::ofstream(resources / "UI" / "PanelSettings.json")
            << R"({"referenceResolution": {"x": 1920, "y": 1080}, "match": 0.5})";
        Engine::Ui::UiResources::SetRoot(resources);
    }

    void TearDown() override {
        // The harness goes down while the folder still exists, and the root is moved off the
        // folder before the folder is deleted.
        harness.Teardown();
        Engine::Ui::UiResources::SetRoot("content");
        std::filesystem::remove_all(resources);
    }

    // An enabled document on the manager's shared panel settings, with one "safe-area" child.
    std::unique_ptr<Engine::Ui::UiDocument> ShowDocument() {
        // The caller owns the document and must hold it for as long as it reads the tree.
        auto document = std::make_unique<Engine::Ui::UiDocument>();
        document->SetPanelSettings(Engine::Ui::UiResources::LoadPanelSettings("UI/PanelSettings"));
        document->Enable();
        auto safe = Engine::Ui::Make<Engine::Ui::VisualElement>();
        safe->AddToClassList("safe-area");
        document->RootVisualElement()->Add(safe);
        return document;
    }

    // Both classes are checked because a rotation that added the new one without removing the old
    // would otherwise pass.
    static bool HasOnly(const Engine::Ui::VisualElement& root, const char* present, const char* absent) {
        return root.ClassListContains(present) && !root.ClassListContains(absent);
    }

    std::filesystem::path resources;
    TestSupport::FrameHarness harness;
};

TEST_F(ResponsiveFixture, PortraitScreenTransposesTheBaselineAndRotationRestoresIt) {
    Screen::SetSize(1080, 2340);
    // The document is up before the manager exists and no frame is stepped before the checks, so
    // its class has to come from the manager's creation.
    auto document = ShowDocument();
    Engine::ConsoleCapture console;
    ResponsiveUiManager& manager = ResponsiveUiManager::EnsureCreated();
    int raised = 0;
    // Starts as true so that the false expected after the rotation can only have come from the
    // listener.
    bool lastPortrait = true;
    // Added after creation, so the first portrait pass is not counted and the rotation below
    // brings the count to exactly 1.
    manager.AddOrientationChangedListener([&](bool portrait) {
        ++raised;
        lastPortrait = portrait;
    });

    const auto& panel = manager.Panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(manager.IsPortrait());
    // The file's 1920 x 1080 with its axes swapped. Portrait pairs this with match 0, landscape
    // uses the file's order with match 1.
    EXPECT_EQ(panel->referenceResolution, (Engine::Vector2Int{1080, 1920}));
    EXPECT_FLOAT_EQ(panel->match, 0.0f);
    EXPECT_TRUE(HasOnly(*document->RootVisualElement(), "portrait", "landscape"));
    EXPECT_TRUE(console.Contains("[Responsive] portrait ref=1080x1920 match=0 screen=1080x2340"));

    Screen::SetSize(2340, 1080);
    // One frame is enough for a size change; unlike a newly shown document, it does not wait for
    // the scan interval.
    harness.Step();
    EXPECT_FALSE(manager.IsPortrait());
    EXPECT_EQ(panel->referenceResolution, (Engine::Vector2Int{1920, 1080}));
    EXPECT_FLOAT_EQ(panel->match, 1.0f);
    EXPECT_TRUE(HasOnly(*document->RootVisualElement(), "landscape", "portrait"));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(lastPortrait);

    // Same size again: no new scaling pass, no further notification.
    harness.Step(30);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(console.Count("[Responsive] landscape ref=1920x1080 match=1 screen=2340x1080"), 1);

    // A new size of the same orientation re-applies the scaling but raises nothing.
    Screen::SetSize(2400, 1080);
    harness.Step();
    // The screen size is part of the line, so this count of 1 belongs to the 2400-pixel pass
    // alone.
    EXPECT_EQ(console.Count("[Responsive] landscape ref=1920x1080 match=1 screen=2400x1080"), 1);
    EXPECT_EQ(raised, 1);
}

// Portrait needs a height greater than the width; at 1000 x 1000 the baseline stays untransposed.
TEST_F(ResponsiveFixture, SquareScreenCountsAsLandscapeForTheManager) {
    Screen::SetSize(1000, 1000);
    ResponsiveUiManager& manager = ResponsiveUiManager::EnsureCreated();
    EXPECT_FALSE(manager.IsPortrait());
    EXPECT_EQ(manager.Panel()->referenceResolution, (Engine::Vector2Int{1920, 1080}));
}

TEST_F(ResponsiveFixture, DocumentShownLaterGetsItsClassWithinTheScanInterval) {
    Screen::SetSize(1080, 2340);
    ResponsiveUiManager::EnsureCreated();
    // The manager runs a frame with no document present, so creation cannot have set the class.
    // Counting this 0.01 s, the class is still missing at 0.26 s and present at 0.36 s, which
    // places the scan between the two.
    harness.Step(1, 0.01);
    auto document = ShowDocument();
    const auto& root = *document->RootVisualElement();
    harness.Step(5, 0.05);  // 0.25 s: the scan has not come round yet
    EXPECT_FALSE(root.ClassListContains("portrait"));
    harness.Step(2, 0.05);  // 0.35 s
    EXPECT_TRUE(HasOnly(root, "portrait", "landscape"));
}

TEST_F(ResponsiveFixture, SafeAreaPaddingsFollowTheNotchInPanelUnits) {
    Screen::SetSize(2340, 1080);
    ResponsiveUiManager& manager = ResponsiveUiManager::EnsureCreated();
    auto document = ShowDocument();
    // Two pixels per unit: the 2340-pixel screen is 1170 units wide.
    document->GetPanelSettings()->scale = 2.0f;
    Engine::Ui::Panel& panel = document->GetPanelSettings()->GetPanel();
    auto safe = document->RootVisualElement()->Q<Engine::Ui::VisualElement>({}, "safe-area");
    ASSERT_TRUE(safe);

    // Not laid out yet: no padding.
    manager.ApplyToActiveRoots();
    // An unset padding is not the same as a zero one: before layout the optional stays empty,
    // while after layout a side without an inset gets an explicit 0.
    EXPECT_FALSE(safe->InlineStyle().paddingLeft.has_value());

    // Gives the tree its size by hand, and the direct apply that follows saves waiting for a scan.
    panel.Update(Screen::Width(), Screen::Height());
    ASSERT_FLOAT_EQ(panel.VisualTree().Layout().width, 1170.0f);
    manager.ApplyToActiveRoots();
    ASSERT_TRUE(safe->InlineStyle().paddingLeft.has_value());
    for (const auto& padding : {safe->InlineStyle().paddingLeft, safe->InlineStyle().paddingRight,
                                safe->InlineStyle().paddingTop, safe->InlineStyle().paddingBottom}) {
        EXPECT_FLOAT_EQ(padding->value, 0.0f);
    }

    // An 80-pixel notch on the left and a 40-pixel bar at the bottom; picked up by the next scan.
    Screen::SetSafeArea(Engine::Rect{80.0f, 40.0f, 2260.0f, 1040.0f});
    // The rectangle's y counts from the bottom edge. Left is 80 / 2 = 40 units and bottom 40 / 2 =
    // 20; right is 2340 - 80 - 2260 = 0 and top 1080 - 40 - 1040 = 0. The 0.31 s step is long
    // enough for one scan to come round.
    harness.Step(1, 0.31);
    EXPECT_FLOAT_EQ(safe->InlineStyle().paddingLeft->value, 40.0f);
    EXPECT_FLOAT_EQ(safe->InlineStyle().paddingRight->value, 0.0f);
    EXPECT_FLOAT_EQ(safe->InlineStyle().paddingTop->value, 0.0f);
    EXPECT_FLOAT_EQ(safe->InlineStyle().paddingBottom->value, 20.0f);
}

TEST_F(ResponsiveFixture, WithoutPanelSettingsClassesStillApplyAndNoScalingLineIsWritten) {
    std::filesystem::remove(resources / "UI" / "PanelSettings.json");
    Engine::Ui::UiResources::SetRoot(resources);
    Screen::SetSize(1080, 2340);
    Engine::Ui::UiDocument document;
    document.Enable();
    // The capture starts before the manager is made because the messages checked here are written
    // during its creation.
    Engine::ConsoleCapture console;
    ResponsiveUiManager& manager = ResponsiveUiManager::EnsureCreated();
    EXPECT_FALSE(manager.Panel());
    // The closing bracket and space keep the two prefixes apart: "[Responsive] " does not match
    // inside "[ResponsiveUiManager] ".
    EXPECT_TRUE(console.Contains("[ResponsiveUiManager] "));
    EXPECT_FALSE(console.Contains("[Responsive] "));
    EXPECT_TRUE(HasOnly(*document.RootVisualElement(), "portrait", "landscape"));
}

TEST_F(ResponsiveFixture, ManagerIsMadeAfterTheFirstLoadAndKeptAcrossLoads) {
    // Both scenes are empty, so a manager found after loading one can only have come from the
    // startup hook.
    harness.Scenes().RegisterScene("First", [](Engine::Scene::Scene&) {});
    harness.Scenes().RegisterScene("Second", [](Engine::Scene::Scene&) {});
    // Installing the hook makes nothing by itself; the instance stays null until a scene has
    // loaded.
    ResponsiveUiManager::InstallStartupHook();
    EXPECT_EQ(ResponsiveUiManager::Instance(), nullptr);

    ASSERT_TRUE(harness.LoadScene("First"));
    ResponsiveUiManager* manager = ResponsiveUiManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject().Name(), "[ResponsiveUiManager]");

    ASSERT_TRUE(harness.LoadScene("Second"));
    // The same pointer and a count of one together show that the second load neither replaced the
    // manager nor added another.
    EXPECT_EQ(ResponsiveUiManager::Instance(), manager);
    EXPECT_EQ(Engine::Scene::Object::FindObjectsOfType<ResponsiveUiManager>().size(), 1u);

    // A manager placed in a scene while one exists removes its own object.
    GameObject& extra = GameObject::Create("SceneManagerCopy");
    // The reference must not be used after the next frame, since its object is expected to be
    // gone; the check looks it up by name instead.
    extra.AddComponent<ResponsiveUiManager>();
    harness.Step();
    EXPECT_EQ(GameObject::Find("SceneManagerCopy"), nullptr);
    EXPECT_EQ(ResponsiveUiManager::Instance(), manager);
}

// The canvas UI's controller with its four designer objects, each optional.
class MobileControlsFixture : public ResponsiveFixture {
protected:
    // Puts the canvas together and runs one frame so the controller has made its choice on return.
    // Without layouts, the landscape and portrait pointers stay null and must not be dereferenced.
    void Build(bool withLayouts, bool controlsActive = false) {
        GameObject& canvas = GameObject::Create("Canvas");
        // The canvas stays inactive until every reference is set, so the controller does not start
        // with half of its objects missing.
        canvas.SetActive(false);
        joystick = &GameObject::Create("Joystick", &canvas.transform())
                        .AddComponent<Ui::Control::JoystickUIController>();
        buttons = &GameObject::Create("Buttons", &canvas.transform())
                       .AddComponent<Ui::Control::MobileButtonsUIController>();
        // Tests start these flags opposite to the result they expect: on for the desktop, which
        // must hide them, and off for the phone without layouts, which must show them.
        joystick->gameObject().SetActive(controlsActive);
        buttons->gameObject().SetActive(controlsActive);
        controller = &canvas.AddComponent<Ui::Control::UIController>();
        controller->SetJoystick(joystick);
        controller->SetMobileButtons(buttons);
        if (withLayouts) {
            landscape = &GameObject::Create("Landscape", &canvas.transform());
            portrait = &GameObject::Create("Portrait", &canvas.transform());
            controller->SetLandscapeLayout(landscape);
            controller->SetPortraitLayout(portrait);
        }
        canvas.SetActive(true);
        harness.Step();
    }

    // Gives null when there is no current gamepad. Tests fetch it again after each input update
    // because the device may not outlast the controls that feed it.
    static Engine::Input::Gamepad* Pad() {
        return dynamic_cast<Engine::Input::Gamepad*>(
            Engine::Input::InputSystem::Current(Engine::Input::DeviceLayout::Gamepad));
    }

    Ui::Control::JoystickUIController* joystick = nullptr;
    Ui::Control::MobileButtonsUIController* buttons = nullptr;
    Ui::Control::UIController* controller = nullptr;
    GameObject* landscape = nullptr;
    GameObject* portrait = nullptr;
};

TEST_F(MobileControlsFixture, DesktopHidesEveryControlAndNeverShowsThemAgain) {
    Screen::SetHandheld(false);
    Build(true, true);
    EXPECT_FALSE(joystick->gameObject().ActiveSelf());
    EXPECT_FALSE(buttons->gameObject().ActiveSelf());
    EXPECT_FALSE(landscape->ActiveSelf());
    EXPECT_FALSE(portrait->ActiveSelf());
    // Goes through a portrait and then a landscape size, since a layout switch would be the
    // likeliest thing to turn a control back on.
    Screen::SetSize(720, 1280);
    harness.Step(5);
    Screen::SetSize(2340, 1080);
    harness.Step(5);
    EXPECT_FALSE(joystick->gameObject().ActiveSelf());
    EXPECT_FALSE(buttons->gameObject().ActiveSelf());
    EXPECT_FALSE(landscape->ActiveSelf());
    EXPECT_FALSE(portrait->ActiveSelf());
}

// With no layouts to switch between, the controller activates the two controls themselves.
TEST_F(MobileControlsFixture, PhoneWithoutLayoutsShowsTheJoystickAndButtons) {
    Screen::SetHandheld(true);
    Build(false);
    EXPECT_TRUE(joystick->gameObject().ActiveSelf());
    EXPECT_TRUE(buttons->gameObject().ActiveSelf());
}

TEST_F(MobileControlsFixture, PhoneSwitchesLayoutsWithTheScreenShape) {
    Screen::SetHandheld(true);
    Screen::SetSize(2340, 1080);
    Build(true);
    // With layouts present, exactly one of the two is active, chosen by the current screen shape.
    EXPECT_TRUE(controller->IsLandscape());
    EXPECT_TRUE(landscape->ActiveSelf());
    EXPECT_FALSE(portrait->ActiveSelf());
    // The controls are parts of the layouts: left as they were.
    EXPECT_FALSE(joystick->gameObject().ActiveSelf());

    Screen::SetSize(1000, 1000);  // square: portrait for this component
    harness.Step();
    EXPECT_FALSE(controller->IsLandscape());
    EXPECT_FALSE(landscape->ActiveSelf());
    EXPECT_TRUE(portrait->ActiveSelf());
}

TEST_F(MobileControlsFixture, OnScreenControlsFeedTheVirtualGamepadAndLetGoWhenHidden) {
    Screen::SetHandheld(true);
    Build(false);
    // A deflection of 2 lies outside the stick's range and arrives as 1. The value is read from
    // the pad after the input update below.
    joystick->SetDeflection({0.0f, 2.0f});
    buttons->SetPressed(Ui::Control::MobileButtonsUIController::Button::Attack, true);
    Engine::Input::InputSystem::Update();
    Engine::Input::Gamepad* pad = Pad();
    ASSERT_NE(pad, nullptr);
    EXPECT_FLOAT_EQ(pad->LeftStick().x, 0.0f);
    EXPECT_FLOAT_EQ(pad->LeftStick().y, 1.0f);
    // Attack presses West; South is checked as well so that one press does not set another button.
    EXPECT_TRUE(pad->IsPressed(Engine::Input::GamepadButton::West));
    EXPECT_FALSE(pad->IsPressed(Engine::Input::GamepadButton::South));

    joystick->Hide();
    buttons->Hide();
    Engine::Input::InputSystem::Update();
    pad = Pad();
    // Either outcome counts as letting go: the gamepad is gone, or it is still there with a
    // centred stick and the button up. Hence a guard and not an assertion.
    if (pad != nullptr) {
        EXPECT_FLOAT_EQ(pad->LeftStick().y, 0.0f);
        EXPECT_FALSE(pad->IsPressed(Engine::Input::GamepadButton::West));
    }
    // Hidden controls take no input.
    joystick->SetDeflection({1.0f, 0.0f});
    Engine::Input::InputSystem::Update();
    pad = Pad();
    if (pad != nullptr) {
        EXPECT_FLOAT_EQ(pad->LeftStick().x, 0.0f);
    }
}

}  // namespace
