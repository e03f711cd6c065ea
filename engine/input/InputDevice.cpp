/*
 * Turns a device's float slots into control values and back. Reads go through the shared layout to
 * a ControlDef, whose kind says how its slots combine. QueueValue goes the other way: it
 * translates a value into slot writes and hands them to InputSystem. Slots change only in
 * ApplyWrite, which also stamps presses and releases with the update number that the ThisFrame
 * queries compare.
 */
#include "engine/input/InputDevice.h"

#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Engine::Input {

InputDevice::InputDevice(int deviceId, DeviceLayout deviceLayout, std::string deviceName, bool isVirtual)
    : id(deviceId),
      layout(deviceLayout),
      name(std::move(deviceName)),
      isVirtualDevice(isVirtual),
      slots(static_cast<std::size_t>(InputLayout::Of(deviceLayout).SlotCount())) {}

// Scalar kinds are resolved here and 2D kinds in ReadVector2. Each hands the other only what that
// one resolves itself, so they cannot recurse endlessly; a new kind must be handled in one of
// them.
float InputDevice::ReadFloat(int control) const {
    const ControlDef& def = Controls().Control(control);
    switch (def.kind) {
        case ControlKind::Button:
        case ControlKind::Axis:
            return SlotValue(def.slots[0]);
        case ControlKind::HalfAxis:
            // With the x axis at -0.6, "left" (sign -1) reads 0.6 and "right" reads 0.
            return std::max(0.0f, def.sign * SlotValue(def.slots[0]));
        case ControlKind::Stick:
        case ControlKind::Dpad:
            break;
    }
    return ReadVector2(control).Magnitude();
}

Vector2 InputDevice::ReadVector2(int control) const {
    const ControlDef& def = Controls().Control(control);
    switch (def.kind) {
        case ControlKind::Stick:
            return {SlotValue(def.slots[0]), SlotValue(def.slots[1])};
        case ControlKind::Dpad:
            // Opposite directions cancel out. Up and right together give (1, 1), whose length in
            // ReadFloat is about 1.41, not 1.
            return {SlotValue(def.slots[3]) - SlotValue(def.slots[2]),
                    SlotValue(def.slots[0]) - SlotValue(def.slots[1])};
        default:
            break;
    }
    return {ReadFloat(control), 0.0f};
}

bool InputDevice::IsPressed(std::string_view control) const {
    const auto index = Controls().FindControl(control);
    if (!index) {
        return false;
    }
    const ControlDef& def = Controls().Control(*index);
    if (def.kind == ControlKind::Button) {
        return SlotPressed(def.slots[0]);
    }
    // These kinds keep no pressed state, so the release gap does not apply: a stick direction
    // falling from 0.6 to 0.4 stops being pressed at once.
    return ReadFloat(*index) >= PRESS_POINT;
}

bool InputDevice::WasPressedThisFrame(std::string_view control) const {
    const auto index = Controls().FindControl(control);
    return index && Controls().Control(*index).kind == ControlKind::Button &&
           SlotPressedThisFrame(Controls().Control(*index).slots[0]);
}

bool InputDevice::WasReleasedThisFrame(std::string_view control) const {
    const auto index = Controls().FindControl(control);
    return index && Controls().Control(*index).kind == ControlKind::Button &&
           SlotReleasedThisFrame(Controls().Control(*index).slots[0]);
}

bool InputDevice::SlotPressedThisFrame(int slot) const {
    const std::uint64_t update = InputSystem::UpdateCount();
    // Stamps default to 0, so an update count of 0 would match slots that never changed.
    return update != 0 && slots[static_cast<std::size_t>(slot)].pressedUpdate == update;
}

bool InputDevice::SlotReleasedThisFrame(int slot) const {
    const std::uint64_t update = InputSystem::UpdateCount();
    return update != 0 && slots[static_cast<std::size_t>(slot)].releasedUpdate == update;
}

std::vector<InputDevice::SlotWrite> InputDevice::WritesFor(std::string_view control, Vector2 value) const {
    const auto index = Controls().FindControl(control);
    if (!index) {
        throw std::invalid_argument("No control \"" + std::string(control) + "\" on <" +
                                    std::string(InputLayout::Name(layout)) + ">");
    }
    const ControlDef& def = Controls().Control(*index);
    switch (def.kind) {
        case ControlKind::Button:
        case ControlKind::Axis:
            return {{def.slots[0], value.x}};
        case ControlKind::HalfAxis:
            // Queuing 0.7 on "down" stores -0.7, which reads back as 0.7. The whole axis is
            // replaced, so queuing 0 on "up" also clears "down".
            return {{def.slots[0], def.sign * std::max(0.0f, value.x)}};
        case ControlKind::Stick:
            return {{def.slots[0], value.x}, {def.slots[1], value.y}};
        case ControlKind::Dpad:
            break;
    }
    // The buttons are set fully on or off: (0.2, -0.1) presses right and down and clears the other
    // two.
    return {{def.slots[0], value.y > 0.0f ? 1.0f : 0.0f},
            {def.slots[1], value.y < 0.0f ? 1.0f : 0.0f},
            {def.slots[2], value.x < 0.0f ? 1.0f : 0.0f},
            {def.slots[3], value.x > 0.0f ? 1.0f : 0.0f}};
}

void InputDevice::QueueValue(std::string_view control, float value) {
    InputSystem::QueueWrites(id, WritesFor(control, {value, 0.0f}));
}

void InputDevice::QueueValue(std::string_view control, Vector2 value) {
    InputSystem::QueueWrites(id, WritesFor(control, value));
}

bool InputDevice::ApplyWrite(const SlotWrite& write, std::uint64_t update) {
    // A NaN or infinity added to a slot would survive later additive writes, so it is dropped
    // before it gets in.
    if (write.slot < 0 || write.slot >= static_cast<int>(slots.size()) || !std::isfinite(write.value)) {
        return false;
    }
    Slot& slot = slots[static_cast<std::size_t>(write.slot)];
    const float previous = slot.value;
    slot.value = write.additive ? slot.value + write.value : write.value;
    // The absolute value is used, so negative values press too. Values of 0.6, 0.4 and 0.3 in turn
    // give a press, no change and a release. If one update both presses and releases a slot, both
    // stamps hold its number and both queries are true.
    const float actuation = std::fabs(slot.value);
    if (!slot.pressed && actuation >= PRESS_POINT) {
        slot.pressed = true;
        slot.pressedUpdate = update;
    } else if (slot.pressed && actuation < RELEASE_POINT) {
        slot.pressed = false;
        slot.releasedUpdate = update;
    }
    return slot.value != previous;
}

}  // namespace Engine::Input
