/*
 * Resolves a path to a 2D control, takes a share of the layout's virtual device, and queues
 * deflections on it.
 */
#include "engine/input/VirtualStick.h"

#include "engine/input/InputSystem.h"
#include "engine/input/internal/ControlPath.h"

namespace Engine::Input {

VirtualStick::VirtualStick(std::string_view controlPath) {
    const auto path = Internal::ResolveOnScreenControl(controlPath, true);
    layout = path.layout;
    control = InputLayout::Of(layout).Control(path.control).name;
    deviceId = InputSystem::AcquireVirtualDevice(layout).Id();
}

VirtualStick::~VirtualStick() {
    Release();
    InputSystem::ReleaseVirtualDevice(layout);
}

void VirtualStick::SetValue(Vector2 deflection) {
    // Only longer vectors are normalized: (3, 4) becomes (0.6, 0.8), while (0.3, 0.4) keeps its
    // length of 0.5.
    value = deflection.SqrMagnitude() > 1.0f ? deflection.Normalized() : deflection;
    if (InputDevice* device = InputSystem::FindDevice(deviceId)) {
        device->QueueValue(control, value);
    }
}

}  // namespace Engine::Input
