/*
 * Resolves a control path once, takes a share of the layout's virtual device, and queues 1 or 0 on
 * that control.
 */
#include "engine/input/VirtualButton.h"

#include "engine/input/InputSystem.h"
#include "engine/input/internal/ControlPath.h"

namespace Engine::Input {

VirtualButton::VirtualButton(std::string_view controlPath) {
    const auto path = Internal::ResolveOnScreenControl(controlPath, false);
    layout = path.layout;
    control = InputLayout::Of(layout).Control(path.control).name;
    deviceId = InputSystem::AcquireVirtualDevice(layout).Id();
}

VirtualButton::~VirtualButton() {
    // Release first: if others still hold the device, the queued 0 lets go of the button.
    Release();
    InputSystem::ReleaseVirtualDevice(layout);
}

void VirtualButton::SetPressed(bool down) {
    pressed = down;
    if (InputDevice* device = InputSystem::FindDevice(deviceId)) {
        device->QueueValue(control, down ? 1.0f : 0.0f);
    }
}

}  // namespace Engine::Input
