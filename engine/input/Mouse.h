#pragma once
#include "engine/core/Math.h"
#include "engine/input/InputDevice.h"

namespace Engine::Input {

// The pointer. Position in window pixels (origin top-left, y down) as the platform reports it; delta
// and scroll are what accumulated during the last InputSystem::Update and are zero again in the next.
class Mouse final : public InputDevice {
public:
    static constexpr DeviceLayout LAYOUT = DeviceLayout::Mouse;
    enum class Button : int { Left = 0, Right = 1, Middle = 2 };
    static constexpr int POSITION_X_SLOT = 3;
    static constexpr int DELTA_X_SLOT = 5;
    static constexpr int SCROLL_X_SLOT = 7;

    Mouse(int deviceId, std::string deviceName, bool isVirtual);

    // The mouse used or added last, or null.
    static Mouse* Current();

    Vector2 Position() const { return {SlotValue(POSITION_X_SLOT), SlotValue(POSITION_X_SLOT + 1)}; }
    Vector2 Delta() const { return {SlotValue(DELTA_X_SLOT), SlotValue(DELTA_X_SLOT + 1)}; }
    Vector2 Scroll() const { return {SlotValue(SCROLL_X_SLOT), SlotValue(SCROLL_X_SLOT + 1)}; }
    bool IsPressed(Button button) const { return SlotPressed(static_cast<int>(button)); }
    bool WasPressedThisFrame(Button button) const { return SlotPressedThisFrame(static_cast<int>(button)); }
    bool WasReleasedThisFrame(Button button) const { return SlotReleasedThisFrame(static_cast<int>(button)); }
    using InputDevice::IsPressed;
    using InputDevice::WasPressedThisFrame;
    using InputDevice::WasReleasedThisFrame;
};

}  // namespace Engine::Input
