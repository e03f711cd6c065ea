/*
 * Tests the PlayerInput wrapper against its built-in asset: the actions, bindings and schemes it
 * exposes, and how they respond to simulated devices. The fixture registers a keyboard, a gamepad
 * and a mouse. Tests queue device events, call InputSystem::Update to have them processed, and
 * then read action values or recorded callbacks. Actions have to be enabled first, through the
 * whole wrapper or through their own map. Further cases cover separate instances, an asset that
 * lacks an action, and use after Dispose.
 */
#include "engine/core/Runtime.h"
#include "game/characters/Input/PlayerInput.h"

#include "engine/input/Gamepad.h"
#include "engine/input/InputErrors.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "game/characters/Input/PlayerInputAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Characters {
namespace {

using Engine::Vector2;
using Engine::Input::CallbackContext;
using Engine::Input::Gamepad;
using Engine::Input::InputSystem;
using Engine::Input::Key;
using Engine::Input::Keyboard;

// Registers the devices before the test body creates a PlayerInput. The mouse is added without
// keeping a reference, since no test here queues mouse events.
class PlayerInputTest : public ::testing::Test {
protected:
    PlayerInputTest()
        : keyboard(InputSystem::AddDevice<Keyboard>("Keyboard")),
          gamepad(InputSystem::AddDevice<Gamepad>("Gamepad")) {
        InputSystem::AddDevice<Engine::Input::Mouse>("Mouse");
    }

    // Declared first, so it is constructed before the initializers of the two references below
    // call AddDevice, and destroyed after them.
    Engine::Runtime runtime;
    Keyboard& keyboard;
    Gamepad& gamepad;
};

// Joins map and action names, as in "Combat/Kick", so that one comparison checks the order of the
// actions and the map each belongs to.
std::vector<std::string> Names(const std::vector<Engine::Input::InputAction*>& actions) {
    std::vector<std::string> names;
    for (const auto* action : actions) {
        names.push_back(action->ActionMap().Name() + "/" + action->Name());
    }
    return names;
}

// The action list is compared in full and in order, so adding, moving or renaming an action in the
// asset means updating it. The spelling "Invetory" is the name the asset uses and has to match
// exactly.
TEST_F(PlayerInputTest, BuiltInAssetHasTheFiveMapsAndTwoSchemes) {
    PlayerInput input;
    EXPECT_EQ(input.Asset().Name(), "PlayerInput");
    EXPECT_EQ(
        Names(input.Actions()),
        (std::vector<std::string>{"Movement/Move", "Movement/Run", "Combat/Attack", "Combat/MeleeWeapon",
                                  "Combat/FirstWeapon", "Combat/SecondWeapon", "Combat/ThrowWeapon",
                                  "Combat/Kick", "Inventory/Invetory", "Environment/Use", "Environment/Work",
                                  "UI/ZoomIn", "UI/ZoomOut", "UI/Menu"}));
    EXPECT_EQ(input.Movement().Move().ExpectedControlType(), "Vector2");
    EXPECT_TRUE(input.Movement().Move().InitialStateCheck());
    EXPECT_EQ(input.Combat().Kick().Type(), Engine::Input::InputActionType::Button);

    const auto zoomIn = input.UI().ZoomIn().Bindings();
    ASSERT_EQ(zoomIn.size(), 3u);
    EXPECT_EQ(zoomIn[0].path, "<Gamepad>/rightStick/up");
    // Groups are stored with a leading separator, while the scheme's bindingGroup is plain
    // "Gamepad". The mask test further down depends on the two still matching.
    EXPECT_EQ(zoomIn[0].groups, ";Gamepad");
    EXPECT_EQ(zoomIn[2].path, "<Keyboard>/equals");

    EXPECT_EQ(input.KeyboardMouseScheme().name, "Keyboard&Mouse");
    EXPECT_EQ(input.KeyboardMouseScheme().deviceRequirements.size(), 2u);
    EXPECT_EQ(input.GamepadScheme().bindingGroup, "Gamepad");
    // Compares addresses, so GamepadScheme must return the element at index 1 of the list itself
    // and not a copy.
    EXPECT_EQ(&input.GamepadScheme(), &input.ControlSchemes()[1]);
}

// Every binding of the shipped asset, in asset order: composite heads carry no group, their parts and
// plain bindings one scheme each.
TEST_F(PlayerInputTest, EveryBindingOfTheShippedAssetIsTheDocumentedOne) {
    // Holds one row of the table. The processors field comes last with an empty default, so that
    // just the "Left Stick" row has to spell it out.
    struct Expected {
        const char* action;
        const char* name;
        const char* path;
        const char* groups;
        const char* processors = "";
    };
    const char* KM = ";Keyboard&Mouse";
    const char* PAD = ";Gamepad";
    // Rows are matched to bindings by index, so their order is part of the check. A new binding
    // needs its row at the same position as in the asset, or the rows after it fail too.
    const std::vector<Expected> expected = {
        {"Move", "WASD", "2DVector", ""},
        {"Move", "up", "<Keyboard>/w", KM},
        {"Move", "down", "<Keyboard>/s", KM},
        {"Move", "left", "<Keyboard>/a", KM},
        {"Move", "right", "<Keyboard>/d", KM},
        {"Move", "Arrows", "2DVector", ""},
        {"Move", "up", "<Keyboard>/upArrow", KM},
        {"Move", "down", "<Keyboard>/downArrow", KM},
        {"Move", "left", "<Keyboard>/leftArrow", KM},
        {"Move", "right", "<Keyboard>/rightArrow", KM},
        {"Move", "Left Stick", "2DVector(mode=2)", "", "StickDeadzone"},
        {"Move", "up", "<Gamepad>/leftStick/up", PAD},
        {"Move", "down", "<Gamepad>/leftStick/down", PAD},
        {"Move", "left", "<Gamepad>/leftStick/left", PAD},
        {"Move", "right", "<Gamepad>/leftStick/right", PAD},
        {"Run", "", "<Keyboard>/leftShift", KM},
        {"Run", "", "<Gamepad>/buttonSouth", PAD},
        {"Attack", "", "<Mouse>/leftButton", KM},
        {"Attack", "", "<Gamepad>/buttonWest", PAD},
        {"MeleeWeapon", "", "<Keyboard>/1", KM},
        {"MeleeWeapon", "", "<Gamepad>/dpad/up", PAD},
        {"FirstWeapon", "", "<Keyboard>/2", KM},
        {"FirstWeapon", "", "<Gamepad>/dpad/left", PAD},
        {"SecondWeapon", "", "<Keyboard>/3", KM},
        {"SecondWeapon", "", "<Gamepad>/dpad/down", PAD},
        {"ThrowWeapon", "", "<Keyboard>/4", KM},
        {"ThrowWeapon", "", "<Gamepad>/dpad/right", PAD},
        {"Kick", "", "<Keyboard>/v", KM},
        {"Kick", "", "<Gamepad>/rightTrigger", PAD},
        {"Invetory", "", "<Keyboard>/tab", KM},
        {"Invetory", "", "<Gamepad>/buttonNorth", PAD},
        {"Use", "", "<Keyboard>/e", KM},
        {"Use", "", "<Gamepad>/buttonEast", PAD},
        {"Work", "", "<Keyboard>/f", KM},
        {"Work", "", "<Gamepad>/leftTrigger", PAD},
        {"ZoomIn", "", "<Gamepad>/rightStick/up", PAD},
        {"ZoomIn", "", "<Keyboard>/numpadPlus", KM},
        {"ZoomIn", "", "<Keyboard>/equals", KM},
        {"ZoomOut", "", "<Gamepad>/rightStick/down", PAD},
        {"ZoomOut", "", "<Keyboard>/numpadMinus", KM},
        {"ZoomOut", "", "<Keyboard>/minus", KM},
        {"Menu", "", "<Keyboard>/escape", KM},
        {"Menu", "", "<Gamepad>/start", PAD},
    };
    PlayerInput input;
    const std::vector<Engine::Input::InputBinding> bindings = input.Bindings();
    // Stops the test when the sizes differ, because the loop indexes bindings by the length of the
    // expected table.
    ASSERT_EQ(bindings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Engine::Input::InputBinding& binding = bindings[i];
        const Expected& want = expected[i];
        // Matching the prefix covers both the plain "2DVector" and the stick's "2DVector(mode=2)".
        const bool head = std::string(want.path).starts_with("2DVector");
        // A name alone does not mark a part, since heads such as "WASD" have one too. Plain
        // bindings have an empty name, so they come out as neither head nor part.
        const bool part = !std::string(want.name).empty() && !head;  // "up", "down", "left", "right"
        SCOPED_TRACE("binding " + std::to_string(i) + " of " + want.action + ": " + want.path);
        EXPECT_EQ(binding.action, want.action);
        EXPECT_EQ(binding.name, want.name);
        EXPECT_EQ(binding.path, want.path);
        EXPECT_EQ(binding.groups, want.groups);
        EXPECT_EQ(binding.processors, want.processors);
        EXPECT_EQ(binding.interactions, "");
        EXPECT_EQ(binding.isComposite, head);
        EXPECT_EQ(binding.isPartOfComposite, part);
    }
}

// Two held arrow keys would give (1, 1) with a length of about 1.41 if the composite did not
// normalise it. The stick must keep its analogue length: (0.35, 0.35) is about 0.495 long, so a
// result normalised to 1 would break the upper bound of 0.5.
TEST_F(PlayerInputTest, KeyboardDiagonalHasLengthOneAndAHalfPushedStickLess) {
    PlayerInput input;
    input.Enable();
    keyboard.QueueKey(Key::UpArrow, true);
    keyboard.QueueKey(Key::RightArrow, true);
    InputSystem::Update();
    EXPECT_NEAR(input.Movement().Move().ReadValue<Vector2>().Magnitude(), 1.0f, 1e-5f);

    // The keys are released in the same update that moves the stick, so the keyboard no longer
    // drives Move when the value is read.
    keyboard.QueueKey(Key::UpArrow, false);
    keyboard.QueueKey(Key::RightArrow, false);
    gamepad.QueueValue("leftStick", Vector2(0.35f, 0.35f));
    InputSystem::Update();
    const float length = input.Movement().Move().ReadValue<Vector2>().Magnitude();
    EXPECT_GT(length, 0.0f);
    EXPECT_LT(length, 0.5f);
}

// Use is bound to E in one scheme and to buttonEast in the other. With the mask set, E must do
// nothing although the map is enabled, and the gamepad button must still work.
TEST_F(PlayerInputTest, GamepadSchemeMaskLeavesOnlyGamepadBindings) {
    PlayerInput input;
    input.Enable();
    input.SetBindingMask(Engine::Input::InputBinding::MaskByGroup(input.GamepadScheme().bindingGroup));
    keyboard.QueueKey(Key::E, true);
    InputSystem::Update();
    EXPECT_FALSE(input.Environment().Use().IsPressed());
    gamepad.QueueValue("buttonEast", 1.0f);
    InputSystem::Update();
    EXPECT_TRUE(input.Environment().Use().IsPressed());
}

// Both wrappers are built from the same built-in asset, so shared action state would show up here.
// Disabling and disposing one must leave the other's maps enabled and its Menu callback firing
// once for a single press.
TEST_F(PlayerInputTest, InstancesAreIndependent) {
    PlayerInput player;
    PlayerInput menu;
    player.Enable();
    menu.UI().Enable();
    int playerMenus = 0;
    player.UI().Menu().Performed().Add([&](const CallbackContext&) { ++playerMenus; });

    menu.UI().Disable();
    menu.Dispose();
    EXPECT_TRUE(player.UI().Enabled());
    EXPECT_TRUE(player.Movement().Enabled());

    keyboard.QueueKey(Key::Escape, true);
    InputSystem::Update();
    EXPECT_EQ(playerMenus, 1);
    EXPECT_FALSE(menu.UI().Menu().IsPressed());
}

// Logs calls as text such as "Run:started", so that a test can compare action, phase and order in
// one step.
class RecordingMovement final : public PlayerInput::IMovementActions {
public:
    void OnMove(const CallbackContext& context) override { calls.push_back("Move:" + Phase(context)); }
    void OnRun(const CallbackContext& context) override { calls.push_back("Run:" + Phase(context)); }
    std::vector<std::string> calls;

private:
    // A context that is neither started nor performed is recorded as canceled.
    static std::string Phase(const CallbackContext& context) {
        return context.Started() ? "started" : context.Performed() ? "performed" : "canceled";
    }
};

// Adding the same receiver twice must not double its calls, and adding null must have no effect.
// One press and release of shift therefore yields exactly three entries.
TEST_F(PlayerInputTest, CallbackReceiverHearsEveryPhaseOnceAndCanBeReplaced) {
    PlayerInput input;
    input.Enable();
    RecordingMovement first;
    RecordingMovement second;
    input.Movement().AddCallbacks(&first);
    input.Movement().AddCallbacks(&first);
    input.Movement().AddCallbacks(nullptr);

    keyboard.QueueKey(Key::LeftShift, true);
    InputSystem::Update();
    keyboard.QueueKey(Key::LeftShift, false);
    InputSystem::Update();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"Run:started", "Run:performed", "Run:canceled"}));

    // SetCallbacks drops the receivers registered before, so the first one stays at its three
    // entries while the second hears the key press.
    input.Movement().SetCallbacks(&second);
    keyboard.QueueKey(Key::W, true);
    InputSystem::Update();
    EXPECT_EQ(first.calls.size(), 3u);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"Move:started", "Move:performed"}));

    // Removed while W is still held, so the release below must not add a "Move:canceled" entry.
    input.Movement().RemoveCallbacks(&second);
    keyboard.QueueKey(Key::W, false);
    InputSystem::Update();
    EXPECT_EQ(second.calls.size(), 2u);
}

TEST_F(PlayerInputTest, MissingActionFailsWithNotFound) {
    // The same asset with the action (and its bindings) renamed.
    std::string text(PlayerInputAssetJson());
    int renamed = 0;
    // The quotes are part of the search text, so longer names containing Kick are left alone.
    // Searching again from the same position ends, because the replacement does not contain the
    // text being searched for.
    for (auto at = text.find("\"Kick\""); at != std::string::npos; at = text.find("\"Kick\"", at)) {
        text.replace(at, 6, "\"Punch\"");
        ++renamed;
    }
    // Three places are expected: the action itself and its two bindings, the V key and the right
    // trigger. Another count would mean that the asset text has changed and the renamed copy may
    // not be what the test needs.
    ASSERT_EQ(renamed, 3);
    try {
        PlayerInput input(text);
        FAIL() << "accepted an asset without Kick";
    } catch (const Engine::Input::InputNotFoundError& error) {
        // The message has to name the missing action. An exception of another type is not caught
        // here and fails the test.
        EXPECT_NE(std::string(error.what()).find("Kick"), std::string::npos);
    }
}

TEST_F(PlayerInputTest, DisposedInstanceStaysDisabled) {
    PlayerInput input;
    input.Enable();
    input.Dispose();
    // Enabling after Dispose must have no effect, so the map stays off and a held W leaves Move at
    // the zero vector.
    input.Enable();
    EXPECT_FALSE(input.Movement().Enabled());
    keyboard.QueueKey(Key::W, true);
    InputSystem::Update();
    EXPECT_EQ(input.Movement().Move().ReadValue<Vector2>(), Vector2());
}

}  // namespace
}  // namespace Characters
