/*
 * Builds a mouse device and finds the current one; the downcast relies on AddDevice creating a
 * Mouse for this layout.
 */
#include "engine/input/Mouse.h"

#include "engine/input/InputSystem.h"

#include <utility>

namespace Engine::Input {

Mouse::Mouse(int deviceId, std::string deviceName, bool isVirtual)
    : InputDevice(deviceId, LAYOUT, std::move(deviceName), isVirtual) {}

Mouse* Mouse::Current() {
    return static_cast<Mouse*>(InputSystem::Current(LAYOUT));
}

}  // namespace Engine::Input
