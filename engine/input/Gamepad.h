#pragma once
#include "engine/core/Math.h"
#include "engine/input/InputDevice.h"

#include <cstdint>

namespace Engine::Input {

// Gamepad buttons by position ("south" is the bottom face button). The values are the device's state
// slots; the triggers are analog buttons (0..1).
enum class GamepadButton : int {
    South = 0,
    East,
    West,
    North,
    Select,
    Start,
    LeftStickPress,
    RightStickPress,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
};

// A game controller. Sticks read with y up, each axis in [-1, 1]; no dead zone at this level (bindings
// apply theirs).
class Gamepad final : public InputDevice {
public:
    static constexpr DeviceLayout LAYOUT = DeviceLayout::Gamepad;
    static constexpr int LEFT_STICK_X_SLOT = 16;
    static constexpr int RIGHT_STICK_X_SLOT = 18;

    Gamepad(int deviceId, std::string deviceName, bool isVirtual, std::int32_t platformControllerId = -1);

    // The gamepad used or connected last, or null.
    static Gamepad* Current();

    // The platform's instance id of the controller; -1 for a virtual gamepad.
    std::int32_t PlatformId() const { return platformId; }

    Vector2 LeftStick() const;
    Vector2 RightStick() const;
    Vector2 Dpad() const;
    float LeftTrigger() const { return SlotValue(static_cast<int>(GamepadButton::LeftTrigger)); }
    float RightTrigger() const { return SlotValue(static_cast<int>(GamepadButton::RightTrigger)); }
    bool IsPressed(GamepadButton button) const { return SlotPressed(static_cast<int>(button)); }
    bool WasPressedThisFrame(GamepadButton button) const {
        return SlotPressedThisFrame(static_cast<int>(button));
    }
    bool WasReleasedThisFrame(GamepadButton button) const {
        return SlotReleasedThisFrame(static_cast<int>(button));
    }

private:
    std::int32_t platformId;
};

}  // namespace Engine::Input
