/*
 * Builds a keyboard device and sends simulated key changes through the shared write queue.
 */
#include "engine/input/Keyboard.h"

#include "engine/input/InputSystem.h"

#include <utility>

namespace Engine::Input {

Keyboard::Keyboard(int deviceId, std::string deviceName, bool isVirtual)
    : InputDevice(deviceId, LAYOUT, std::move(deviceName), isVirtual) {}

Keyboard* Keyboard::Current() {
    return static_cast<Keyboard*>(InputSystem::Current(LAYOUT));
}

// A key outside the slot range is dropped without an error.
void Keyboard::QueueKey(Key key, bool down) {
    if (Valid(key)) {
        InputSystem::QueueWrites(Id(), {{static_cast<int>(key), down ? 1.0f : 0.0f}});
    }
}

}  // namespace Engine::Input
