/*
 * Drives actions with simulated keyboard, mouse and gamepad input and checks the phases, values
 * and per-frame flags that result. Tests queue device changes, which reach the actions when
 * InputSystem::Update runs; one update may carry several changes, and they are handled in order.
 * The inherited fixture supplies the asset, the action lookup and a log of phase callbacks, and
 * Take hands over the entries gathered since the previous call. Later tests change what an action
 * may listen to, through disabling, binding masks and device lists, and check what happens to a
 * press in progress.
 */
#include "engine/input/InputAction.h"

#include "engine/input/Gamepad.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "tests/engine/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace Engine::Input {
namespace {

using Testing::Entries;
using Testing::InputTest;

class InputActions : public InputTest {
protected:
    // The devices are added before the asset is enabled in the tests, and the references stay
    // valid for the test's duration because the input system hands out its own objects.
    InputActions()
        : keyboard(InputSystem::AddDevice<Keyboard>("Keyboard")),
          mouse(InputSystem::AddDevice<Mouse>("Mouse")),
          gamepad(InputSystem::AddDevice<Gamepad>("Gamepad")) {}

    // Only queues the changes, in list order; the caller has to run an update before they show.
    void Keys(std::initializer_list<Key> keys, bool down) {
        for (const Key key : keys) {
            keyboard.QueueKey(key, down);
        }
    }

    Keyboard& keyboard;
    Mouse& mouse;
    Gamepad& gamepad;
};

TEST_F(InputActions, ButtonStartsAndPerformsOnPressAndCancelsOnRelease) {
    asset->Enable();
    InputAction& jump = Action("Jump");
    log.Follow(jump);

    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Jump:started", "Jump:performed"}));
    EXPECT_TRUE(jump.IsPressed());
    EXPECT_TRUE(jump.WasPressedThisFrame());
    EXPECT_TRUE(jump.WasPerformedThisFrame());
    EXPECT_EQ(jump.Phase(), InputActionPhase::Performed);

    // An update without input moves on to a new frame: the button stays pressed, but the
    // pressed-this-frame flag is cleared.
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(jump.IsPressed());
    EXPECT_FALSE(jump.WasPressedThisFrame());

    keyboard.QueueKey(Key::Space, false);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Jump:canceled"}));
    EXPECT_FALSE(jump.IsPressed());
    EXPECT_TRUE(jump.WasReleasedThisFrame());
    EXPECT_EQ(jump.Phase(), InputActionPhase::Waiting);
}

// The state is up again when the update ends, yet both per-frame flags are set, so a quick tap is
// not lost between frames.
TEST_F(InputActions, PressAndReleaseWithinOneFrameDeliverAllThreePhases) {
    asset->Enable();
    log.Follow(Action("Jump"));
    keyboard.QueueKey(Key::Space, true);
    keyboard.QueueKey(Key::Space, false);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Jump:started", "Jump:performed", "Jump:canceled"}));
    EXPECT_TRUE(Action("Jump").WasPressedThisFrame());
    EXPECT_TRUE(Action("Jump").WasReleasedThisFrame());
    EXPECT_FALSE(Action("Jump").IsPressed());
}

TEST_F(InputActions, AnalogTriggerStartsBeforeThePressPointAndPerformsAtIt) {
    asset->Enable();
    log.Follow(Action("Fire"));
    // A pull of 0.2 is enough to start the action but lies below the press point, so it does not
    // count as pressed.
    gamepad.QueueValue("rightTrigger", 0.2f);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Fire:started"}));
    EXPECT_FALSE(Action("Fire").IsPressed());

    gamepad.QueueValue("rightTrigger", 0.8f);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Fire:performed"}));

    // Between the release and the press point a performed press holds.
    gamepad.QueueValue("rightTrigger", 0.45f);
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty());

    // At 0.1 the trigger is below the release point and the action cancels, although the control
    // has not returned to zero.
    gamepad.QueueValue("rightTrigger", 0.1f);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Fire:canceled"}));
    // Still touched: no new start until the trigger is let go entirely.
    gamepad.QueueValue("rightTrigger", 0.2f);
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty());
    // The zero and the new pull share one update; passing through zero is enough to allow a fresh
    // start.
    gamepad.QueueValue("rightTrigger", 0.0f);
    gamepad.QueueValue("rightTrigger", 0.9f);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Fire:started", "Fire:performed"}));
}

TEST_F(InputActions, ValueActionPerformsOnEveryChangeAndCancelsAtZero) {
    asset->Enable();
    log.Follow(Action("Move"));
    keyboard.QueueKey(Key::W, true);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Move:started", "Move:performed"}));
    EXPECT_EQ(log.values.back(), Vector2(0.0f, 1.0f));

    keyboard.QueueKey(Key::A, true);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Move:performed"}));
    // W and A together give (-1, 1), scaled to length one: each component becomes about 0.7071 in
    // size.
    EXPECT_NEAR(log.values.back().x, -std::sqrt(0.5f), 1e-5f);

    // The two releases are separate changes. Letting go of W leaves (-1, 0), a new value that
    // performs; letting go of A then gives zero, which cancels.
    Keys({Key::W, Key::A}, false);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Move:performed", "Move:canceled"}));
    EXPECT_EQ(Action("Move").ReadValue<Vector2>(), Vector2());
}

// One set of keys held together and the direction expected from it; the name becomes the suffix of
// the test name.
struct KeysCase {
    const char* name;
    std::vector<Key> keys;
    Vector2 expected;
};

// Takes the parameter through the interface class because InputActions already derives from the
// test base, and a second copy of that base would be ambiguous.
class KeyboardComposite : public InputActions, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeyboardComposite, GivesANormalisedDirection) {
    asset->Enable();
    for (const Key key : GetParam().keys) {
        keyboard.QueueKey(key, true);
    }
    InputSystem::Update();
    const Vector2 value = Action("Move").ReadValue<Vector2>();
    EXPECT_NEAR(value.x, GetParam().expected.x, 1e-5f);
    EXPECT_NEAR(value.y, GetParam().expected.y, 1e-5f);
}

// About 0.7071, the size of each component of a unit vector at 45 degrees.
const float DIAGONAL = std::sqrt(0.5f);

// Opposite keys cancel before the scaling: W, S and D leave (1, 0), which already has length one.
// The last argument turns the case name into the test name, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    InputActions, KeyboardComposite,
    ::testing::Values(KeysCase{"Up", {Key::W}, {0.0f, 1.0f}}, KeysCase{"Left", {Key::A}, {-1.0f, 0.0f}},
                      KeysCase{"DiagonalHasLengthOne", {Key::S, Key::D}, {DIAGONAL, -DIAGONAL}},
                      KeysCase{"OppositesCancel", {Key::W, Key::S}, {0.0f, 0.0f}},
                      KeysCase{"ThreeKeys", {Key::W, Key::S, Key::D}, {1.0f, 0.0f}},
                      KeysCase{"UnboundKey", {Key::Q}, {0.0f, 0.0f}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(InputActions, StickCompositePassesTheMagnitudeThroughTheDeadZone) {
    asset->Enable();
    log.Follow(Action("Move"));
    gamepad.QueueValue("leftStick", Vector2(0.0f, 0.1f));
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty()) << "inside the dead zone";

    gamepad.QueueValue("leftStick", Vector2(0.0f, 0.5f));
    InputSystem::Update();
    const Vector2 half = Action("Move").ReadValue<Vector2>();
    // The dead zone maps 0.125 to 0 and 0.925 to 1, so a push of 0.5 reads as 0.375 / 0.8 =
    // 0.46875. The 0.1 above falls under the lower bound and gives nothing.
    EXPECT_NEAR(half.y, (0.5f - 0.125f) / (0.925f - 0.125f), 1e-4f);
    EXPECT_LT(half.Magnitude(), 1.0f);

    gamepad.QueueValue("leftStick", Vector2(-1.0f, 0.0f));
    InputSystem::Update();
    // A full push lies beyond the upper bound and is limited to length one instead of growing to
    // about 1.09.
    EXPECT_NEAR(Action("Move").ReadValue<Vector2>().x, -1.0f, 1e-5f);
}

// The half-pushed stick reads as about 0.47 after its dead zone, while W gives a full 1, so the
// key wins without being blended in. When it is let go, the stick, still held, takes over.
TEST_F(InputActions, TheMostActuatedBindingDrivesTheAction) {
    asset->Enable();
    gamepad.QueueValue("leftStick", Vector2(0.5f, 0.0f));
    keyboard.QueueKey(Key::W, true);
    InputSystem::Update();
    EXPECT_EQ(Action("Move").ReadValue<Vector2>(), Vector2(0.0f, 1.0f));
    keyboard.QueueKey(Key::W, false);
    InputSystem::Update();
    EXPECT_GT(Action("Move").ReadValue<Vector2>().x, 0.0f);
}

TEST_F(InputActions, HeldKeyAtEnableStartsAValueActionButNotAButton) {
    Keys({Key::W, Key::Space}, true);
    // This update runs before the asset is enabled, so both keys are already held when the actions
    // begin to listen.
    InputSystem::Update();
    asset->Enable();
    log.Follow(Action("Move"));
    log.Follow(Action("Jump"));
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Move:started", "Move:performed"}));

    // The button needs a release and a new press before it reacts; the key held since before
    // enabling does not count.
    keyboard.QueueKey(Key::Space, false);
    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Jump:started", "Jump:performed"}));
}

TEST_F(InputActions, DisablingAnActionInProgressCancelsItAtOnce) {
    asset->Enable();
    log.Follow(Action("Jump"));
    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    log.Take();

    // The cancel is delivered from within the call, with no update needed, and the other map is
    // left alone.
    asset->FindActionMap("Player")->Disable();
    EXPECT_EQ(log.Take(), (Entries{"Jump:canceled"}));
    EXPECT_EQ(Action("Jump").Phase(), InputActionPhase::Disabled);
    EXPECT_FALSE(Action("Jump").IsPressed());
    EXPECT_TRUE(asset->FindActionMap("Menu")->Enabled());

    keyboard.QueueKey(Key::Space, false);
    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty());
}

// The log hears the start, then the second handler disables the action, which cancels it on the
// spot; the performed phase that would have followed is dropped.
TEST_F(InputActions, HandlerThatDisablesItsActionStopsTheRemainingPhases) {
    asset->Enable();
    InputAction& jump = Action("Jump");
    log.Follow(jump);
    jump.Started().Add([&jump](const CallbackContext&) { jump.Disable(); });
    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Jump:started", "Jump:canceled"}));
    EXPECT_FALSE(jump.Enabled());
}

TEST_F(InputActions, HandlerRemovedDuringACallIsNotCalledAfterIt) {
    asset->Enable();
    InputAction& jump = Action("Jump");
    int secondCalls = 0;
    ActionEvent::HandlerId second = 0;
    // Captures the id by reference because the second handler is registered only on the next line;
    // by the time the event fires, the id is filled in.
    jump.Started().Add([&](const CallbackContext&) { jump.Started().Remove(second); });
    second = jump.Started().Add([&](const CallbackContext&) { ++secondCalls; });
    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(jump.Started().Count(), 1u);
}

TEST_F(InputActions, BindingMaskSelectsAControlScheme) {
    asset->Enable();
    log.Follow(Action("Jump"));
    const int gamepadScheme = asset->FindControlSchemeIndex("Gamepad");
    // The mask takes the scheme's binding group, which is a separate field from the scheme's name.
    asset->SetBindingMask(InputBinding::MaskByGroup(asset->ControlSchemes()[gamepadScheme].bindingGroup));

    Keys({Key::Space, Key::W}, true);
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(Action("Move").ReadValue<Vector2>(), Vector2());

    gamepad.QueueValue("buttonSouth", 1.0f);
    gamepad.QueueValue("leftStick", Vector2(0.0f, 1.0f));
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Jump:started", "Jump:performed"}));
    EXPECT_NEAR(Action("Move").ReadValue<Vector2>().y, 1.0f, 1e-5f);

    // Lifting the mask brings the keyboard bindings back. Space has been down all along, so
    // letting go of the gamepad button in the same update does not cancel the jump.
    asset->SetBindingMask(std::nullopt);
    gamepad.QueueValue("buttonSouth", 0.0f);
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty()) << "the space key still holds the action";
}

TEST_F(InputActions, MaskThatHidesTheDrivingBindingCancelsAtTheNextUpdate) {
    asset->Enable();
    log.Follow(Action("Jump"));
    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    log.Take();
    // No device input changes after this, so the cancel below can come only from the mask hiding
    // the space key.
    asset->SetBindingMask(InputBinding::MaskByGroup("Gamepad"));
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Jump:canceled"}));
}

TEST_F(InputActions, DeviceListRestrictsWhichDevicesAreRead) {
    auto& secondPad = InputSystem::AddDevice<Gamepad>("Second");
    asset->Enable();
    // The first gamepad stays connected and its button is pressed, but the asset reads only the
    // devices in this list.
    asset->SetDevices(std::vector<InputDevice*>{&secondPad});
    gamepad.QueueValue("buttonSouth", 1.0f);
    InputSystem::Update();
    EXPECT_FALSE(Action("Jump").IsPressed());
    secondPad.QueueValue("buttonSouth", 1.0f);
    InputSystem::Update();
    EXPECT_TRUE(Action("Jump").IsPressed());
    // The list is optional, so its presence is checked before it is read.
    ASSERT_TRUE(asset->Devices().has_value());
    EXPECT_EQ(asset->Devices()->size(), 1u);
}

TEST_F(InputActions, MouseButtonDrivesItsBinding) {
    asset->Enable();
    log.Follow(Action("Fire"));
    mouse.QueueValue("leftButton", 1.0f);
    InputSystem::Update();
    mouse.QueueValue("leftButton", 0.0f);
    InputSystem::Update();
    EXPECT_EQ(log.Take(), (Entries{"Fire:started", "Fire:performed", "Fire:canceled"}));
}

}  // namespace
}  // namespace Engine::Input
