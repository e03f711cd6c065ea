/*
 * Reads a controller's sticks, d-pad and buttons by slot number: GamepadButton values serve
 * directly as slots 0 to 15, and each stick takes the next two slots, x then y.
 */
#include "engine/input/Gamepad.h"

#include "engine/input/InputSystem.h"

#include <utility>

namespace Engine::Input {

Gamepad::Gamepad(int deviceId, std::string deviceName, bool isVirtual, std::int32_t platformControllerId)
    : InputDevice(deviceId, LAYOUT, std::move(deviceName), isVirtual), platformId(platformControllerId) {}

Gamepad* Gamepad::Current() {
    return static_cast<Gamepad*>(InputSystem::Current(LAYOUT));
}

Vector2 Gamepad::LeftStick() const {
    return {SlotValue(LEFT_STICK_X_SLOT), SlotValue(LEFT_STICK_X_SLOT + 1)};
}

Vector2 Gamepad::RightStick() const {
    return {SlotValue(RIGHT_STICK_X_SLOT), SlotValue(RIGHT_STICK_X_SLOT + 1)};
}

// Opposite directions cancel: right alone gives x 1, left alone -1, both held 0.
Vector2 Gamepad::Dpad() const {
    const auto value = [this](GamepadButton button) { return SlotValue(static_cast<int>(button)); };
    return {value(GamepadButton::DpadRight) - value(GamepadButton::DpadLeft),
            value(GamepadButton::DpadUp) - value(GamepadButton::DpadDown)};
}

}  // namespace Engine::Input
