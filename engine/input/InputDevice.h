#pragma once
#include "engine/core/Math.h"
#include "engine/input/InputLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

// A value of a button control at or above which it counts as pressed, and below which a pressed one
// counts as released again (the gap keeps an analog trigger from flickering).
inline constexpr float PRESS_POINT = 0.5f;
inline constexpr float RELEASE_POINT = 0.375f;

// One input device: the state slots of its layout's controls. The input system owns every device and
// changes its state only inside InputSystem::Update, so a value read during a frame stays the same for
// the rest of that frame. "This frame" means the last InputSystem::Update. A device pointer stays valid
// until the device is removed (a gamepad unplugged, the runtime ended). Main thread only.
class InputDevice {
public:
    struct SlotWrite {
        int slot = 0;
        float value = 0.0f;
        bool additive = false;  // add to the value (pointer delta and scroll) rather than replace it
    };

    InputDevice(int deviceId, DeviceLayout deviceLayout, std::string deviceName, bool isVirtual);
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    int Id() const { return id; }
    DeviceLayout Layout() const { return layout; }
    const InputLayout& Controls() const { return InputLayout::Of(layout); }
    const std::string& Name() const { return name; }
    // Virtual devices are fed by code: tests and on-screen controls.
    bool IsVirtual() const { return isVirtualDevice; }

    // The value of a control by index in the layout: a scalar control reads as (value, 0) in 2D and a
    // 2D control as its length in 1D.
    float ReadFloat(int control) const;
    Vector2 ReadVector2(int control) const;

    // By control name ("space", "leftStick/up"); an unknown name reads as not pressed. Only button
    // controls know when they changed; for the others WasPressed/WasReleasedThisFrame are false.
    bool IsPressed(std::string_view control) const;
    bool WasPressedThisFrame(std::string_view control) const;
    bool WasReleasedThisFrame(std::string_view control) const;

    // Hands a new value of a control to the next InputSystem::Update, which applies it like a platform
    // event. A 2D control takes the vector; a scalar one takes its x. Throws std::invalid_argument for a
    // name the layout does not have.
    void QueueValue(std::string_view control, float value);
    void QueueValue(std::string_view control, Vector2 value);

    float SlotValue(int slot) const { return slots[static_cast<std::size_t>(slot)].value; }
    bool SlotPressed(int slot) const { return slots[static_cast<std::size_t>(slot)].pressed; }
    bool SlotPressedThisFrame(int slot) const;
    bool SlotReleasedThisFrame(int slot) const;

    // Called by the input system while it applies queued state. Returns whether the value changed.
    bool ApplyWrite(const SlotWrite& write, std::uint64_t update);

private:
    std::vector<SlotWrite> WritesFor(std::string_view control, Vector2 value) const;

    struct Slot {
        float value = 0.0f;
        bool pressed = false;
        std::uint64_t pressedUpdate = 0;
        std::uint64_t releasedUpdate = 0;
    };

    int id;
    DeviceLayout layout;
    std::string name;
    bool isVirtualDevice;
    std::vector<Slot> slots;
};

}  // namespace Engine::Input
