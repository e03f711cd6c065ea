#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::Input {

enum class DeviceLayout { Keyboard, Mouse, Gamepad };

// How a control turns the device's state slots into a value.
enum class ControlKind {
    Button,    // slots[0], 0..1 (keys, mouse buttons, gamepad buttons and triggers)
    Axis,      // slots[0], -1..1 (one axis of a stick), or any float (pointer coordinates)
    HalfAxis,  // max(0, sign * slots[0]): one direction of a stick axis, 0..1
    Stick,     // (slots[0], slots[1]): a 2D control (sticks, pointer position, delta, scroll)
    Dpad,      // (slots[3] - slots[2], slots[0] - slots[1]) from the up, down, left, right buttons
};

struct ControlDef {
    std::string name;  // path below the device, as written in a binding: "w", "leftStick/up"
    ControlKind kind = ControlKind::Button;
    std::array<int, 4> slots{};
    float sign = 1.0f;
};

// The controls one kind of device has, by name, and how many float state slots hold them. Every 2D
// control also has the children "x", "y", "up", "down", "left" and "right" (the dpad: its four buttons).
// Names are matched without regard to case, as binding paths are. The tables are built once and shared.
class InputLayout final {
public:
    static const InputLayout& Of(DeviceLayout layout);
    // "Keyboard", "Mouse", "Gamepad" (any case).
    static std::optional<DeviceLayout> FindLayout(std::string_view name);
    static std::string_view Name(DeviceLayout layout);

    DeviceLayout Layout() const { return layout; }
    int SlotCount() const { return slotCount; }
    std::optional<int> FindControl(std::string_view path) const;
    const ControlDef& Control(int index) const { return controls[static_cast<std::size_t>(index)]; }
    const std::vector<ControlDef>& Controls() const { return controls; }
    static bool IsVector(ControlKind kind) { return kind == ControlKind::Stick || kind == ControlKind::Dpad; }

private:
    explicit InputLayout(DeviceLayout deviceLayout);
    void AddButton(std::string name, int slot);
    void AddStick(const std::string& name, int slotX, int slotY);

    DeviceLayout layout;
    int slotCount = 0;
    std::vector<ControlDef> controls;
    std::unordered_map<std::string, int> byLowerName;
};

}  // namespace Engine::Input
