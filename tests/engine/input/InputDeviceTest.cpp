/*
 * Drives the input devices from outside with hand-built window events, on-screen controls and a
 * headless window, then reads the result back from the devices, the actions of the test asset and
 * the callback log. Values go in through HandleEvent(), a virtual control or an attached window
 * and are read after InputSystem::Update(), which takes them in and ends the presses and deltas of
 * the update before. The fixture gives a test its own runtime, asset and log. An action answers
 * once the asset is enabled, so tests that read actions call Enable() first.
 */
#include "engine/input/InputDevice.h"

#include "engine/input/Gamepad.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "engine/input/VirtualButton.h"
#include "engine/input/VirtualStick.h"
#include "engine/render/Window.h"
#include "tests/engine/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Engine::Input {
namespace {

using Render::Event;
using Render::EventType;
using Testing::Entries;
using Testing::InputTest;

// With the scancode left at 0 the physical key is found from the key code instead, which is what
// most callers here lean on.
Event KeyEvent(EventType type, Render::Key key, std::int32_t scancode = 0, bool repeat = false) {
    Event event;
    event.type = type;
    event.key = key;
    event.scancode = scancode;
    event.repeat = repeat;
    return event;
}

// The same number goes into both the button and the axis field; the event type tells which of the
// two is meant.
Event ControllerEvent(EventType type, std::int32_t which, int buttonOrAxis = 0, float value = 0.0f) {
    Event event;
    event.type = type;
    event.which = which;
    event.controllerButton = buttonOrAxis;
    event.axis = buttonOrAxis;
    event.value = value;
    return event;
}

TEST_F(InputTest, KeyboardIsPolledByPhysicalKeyForOneFrame) {
    InputSystem::HandleEvent(KeyEvent(EventType::KeyDown, Render::Key::Tab));
    InputSystem::Update();
    Keyboard* keyboard = Keyboard::Current();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->WasPressedThisFrame(Key::Tab));
    EXPECT_TRUE(keyboard->IsPressed(Key::Tab));
    EXPECT_TRUE(keyboard->IsPressed("tab"));

    // No KeyUp came in between, so the key is still held. The check shows both that the first
    // press lasted one update and that the repeat did not start another.
    InputSystem::HandleEvent(KeyEvent(EventType::KeyDown, Render::Key::Tab, 0, true));
    InputSystem::Update();
    EXPECT_FALSE(keyboard->WasPressedThisFrame(Key::Tab)) << "a key repeat is no new press";

    InputSystem::HandleEvent(KeyEvent(EventType::KeyUp, Render::Key::Tab));
    InputSystem::Update();
    EXPECT_TRUE(keyboard->WasReleasedThisFrame(Key::Tab));
    EXPECT_FALSE(keyboard->IsPressed(Key::Tab));
}

TEST_F(InputTest, ScancodeDecidesTheKeyWhateverTheLayoutTypes) {
    // On a French layout the key left of "e" types "z".
    InputSystem::HandleEvent(KeyEvent(EventType::KeyDown, Render::Key::Z, static_cast<int>(Key::W)));
    // These two carry no scancode, so they cover the way from key code to physical key, once for a
    // named key and once for a character.
    InputSystem::HandleEvent(KeyEvent(EventType::KeyDown, Render::Key::LeftShift));
    InputSystem::HandleEvent(KeyEvent(EventType::KeyDown, static_cast<Render::Key>('=')));
    InputSystem::Update();
    EXPECT_TRUE(Keyboard::Current()->IsPressed(Key::W));
    EXPECT_FALSE(Keyboard::Current()->IsPressed(Key::Z));
    EXPECT_TRUE(Keyboard::Current()->IsPressed(Key::LeftShift));
    EXPECT_TRUE(Keyboard::Current()->IsPressed(Key::Equals));
}

TEST_F(InputTest, MouseDeltaAndScrollLastOneUpdate) {
    Event move;
    move.type = EventType::MouseMove;
    move.x = 100.0f;
    move.y = 50.0f;
    move.dx = 3.0f;
    move.dy = -2.0f;
    InputSystem::HandleEvent(move);
    // The second move changes dx alone, so its dy of -2 counts again. The deltas add up to (3 + 1,
    // -2 - 2) = (4, -4), while the position is simply the last one reported.
    move.dx = 1.0f;
    InputSystem::HandleEvent(move);
    Event wheel;
    wheel.type = EventType::MouseWheel;
    wheel.wheelY = 1.0f;
    InputSystem::HandleEvent(wheel);
    InputSystem::Update();
    Mouse* mouse = Mouse::Current();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->Position(), Vector2(100.0f, 50.0f));
    EXPECT_EQ(mouse->Delta(), Vector2(4.0f, -4.0f));
    EXPECT_EQ(mouse->Scroll(), Vector2(0.0f, 1.0f));

    // An update without events clears delta and scroll but must keep the position, which is a
    // state and not a change.
    InputSystem::Update();
    EXPECT_EQ(mouse->Delta(), Vector2());
    EXPECT_EQ(mouse->Scroll(), Vector2());
    EXPECT_EQ(mouse->Position(), Vector2(100.0f, 50.0f));
}

TEST_F(InputTest, GameControllerEventsDriveAGamepadWithYUp) {
    asset->Enable();
    log.Follow(Action("Move"));
    log.Follow(Action("Jump"));
    // The pad exists as soon as this event is handled, before an update. Later events carry the
    // same 7 to reach it.
    InputSystem::HandleEvent(ControllerEvent(EventType::ControllerAdded, 7));
    Gamepad* pad = Gamepad::Current();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->PlatformId(), 7);
    EXPECT_FALSE(pad->IsVirtual());

    InputSystem::HandleEvent(
        ControllerEvent(EventType::ControllerAxis, 7, 1, -1.0f));                      // left stick pushed up
    InputSystem::HandleEvent(ControllerEvent(EventType::ControllerButtonDown, 7, 0));  // the south button
    InputSystem::HandleEvent(ControllerEvent(EventType::ControllerAxis, 7, 5, 0.75f));  // right trigger
    InputSystem::Update();
    // The event gave -1 for up and the pad gives +1: the sign of the vertical axis is turned on
    // the way in, and the action sees the turned value.
    EXPECT_NEAR(pad->LeftStick().y, 1.0f, 1e-5f);
    EXPECT_TRUE(pad->WasPressedThisFrame(GamepadButton::South));
    EXPECT_FLOAT_EQ(pad->RightTrigger(), 0.75f);
    EXPECT_NEAR(Action("Move").ReadValue<Vector2>().y, 1.0f, 1e-5f);
    EXPECT_TRUE(Action("Jump").IsPressed());
    // Drops the entries of the press, so that the last check sees nothing but what the removal
    // caused.
    log.Take();

    // Unplugging the controller ends what it was holding.
    InputSystem::HandleEvent(ControllerEvent(EventType::ControllerRemoved, 7));
    InputSystem::Update();
    EXPECT_EQ(Gamepad::Current(), nullptr);
    EXPECT_EQ(log.Take(), (Entries{"Move:canceled", "Jump:canceled"}));
}

TEST_F(InputTest, OnScreenStickAndButtonFeedTheGamepadBindings) {
    asset->Enable();
    log.Follow(Action("Jump"));
    {
        // Both controls live in this block, so its end destroys them while the stick is still
        // pushed.
        VirtualStick stick;
        VirtualButton button("<Gamepad>/buttonSouth");
        EXPECT_EQ(InputSystem::Devices().size(), 1u) << "one shared virtual gamepad";
        EXPECT_TRUE(InputSystem::Devices()[0]->IsVirtual());

        // (3, 4) has length 5 and is cut to length 1, which gives (0.6, 0.8).
        stick.SetValue({3.0f, 4.0f});
        button.Press();
        InputSystem::Update();
        EXPECT_NEAR(stick.Value().Magnitude(), 1.0f, 1e-5f);
        const Vector2 move = Action("Move").ReadValue<Vector2>();
        EXPECT_NEAR(move.x, 0.6f, 1e-4f);
        EXPECT_NEAR(move.y, 0.8f, 1e-4f);
        EXPECT_EQ(log.Take(), (Entries{"Jump:started", "Jump:performed"}));

        button.Release();
        InputSystem::Update();
        EXPECT_EQ(log.Take(), (Entries{"Jump:canceled"}));
        // No update follows before the stick is destroyed, so this push must not reach the action
        // afterwards.
        stick.SetValue({0.0f, 1.0f});
    }
    // Gone controls leave no device and no value behind.
    InputSystem::Update();
    EXPECT_TRUE(InputSystem::Devices().empty());
    EXPECT_EQ(Action("Move").ReadValue<Vector2>(), Vector2());
    EXPECT_EQ(Action("Move").Phase(), InputActionPhase::Waiting);
}

TEST_F(InputTest, OnScreenControlRejectsAPathOfTheWrongKind) {
    EXPECT_THROW(VirtualStick("<Gamepad>/buttonSouth"), std::invalid_argument);
    EXPECT_THROW(VirtualButton("<Gamepad>/leftStick"), std::invalid_argument);
    EXPECT_THROW(VirtualButton("<Gamepad>/jump"), std::invalid_argument);
    // The constructors that threw must not leave the shared virtual gamepad behind.
    EXPECT_TRUE(InputSystem::Devices().empty());
}

TEST_F(InputTest, QueueValueRejectsAnUnknownControl) {
    auto& pad = InputSystem::AddDevice<Gamepad>("Pad");
    // The name is checked in the call itself, without waiting for an update.
    EXPECT_THROW(pad.QueueValue("leftPaddle", 1.0f), std::invalid_argument);
}

TEST_F(InputTest, AttachedWindowFeedsItsEventsToTheActions) {
    Render::WindowDef def;
    def.headless = true;
    def.width = 64;
    def.height = 64;
    Render::Window window(def);
    InputSystem::Attach(window);
    asset->Enable();
    log.Follow(Action("Pause"));

    window.InjectEvent(KeyEvent(EventType::KeyDown, Render::Key::Escape));
    EXPECT_TRUE(log.Take().empty()) << "events wait for the update";
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Pause:started", "Pause:performed"}));

    // Escape was not released before the window was detached. The KeyUp below no longer reaches
    // the input system, so no "Pause:canceled" is logged.
    InputSystem::Detach();
    window.InjectEvent(KeyEvent(EventType::KeyUp, Render::Key::Escape));
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty());
}

}  // namespace
}  // namespace Engine::Input
