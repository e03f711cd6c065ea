/*
 * Builds the control table of each device kind: a list of ControlDefs plus a map from lower-case
 * name to index in that list. The constructor fills both through AddButton and AddStick, and Of
 * keeps one finished table per layout for all devices to share. Several controls may view the same
 * slot, so a stick and its directions, or the dpad and its buttons, cannot disagree. Control
 * indices are positions in the list and mean something only within their own layout.
 */
#include "engine/input/InputLayout.h"

#include "engine/core/Text.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Engine::Input {
namespace {

struct KeyName {
    const char* name;
    Key key;
};

// Control names of the keys that have no single-letter or digit name.
constexpr KeyName NAMED_KEYS[] = {
    {"enter", Key::Enter},
    {"escape", Key::Escape},
    {"backspace", Key::Backspace},
    {"tab", Key::Tab},
    {"space", Key::Space},
    {"minus", Key::Minus},
    {"equals", Key::Equals},
    {"leftBracket", Key::LeftBracket},
    {"rightBracket", Key::RightBracket},
    {"backslash", Key::Backslash},
    {"semicolon", Key::Semicolon},
    {"quote", Key::Quote},
    {"backquote", Key::Backquote},
    {"comma", Key::Comma},
    {"period", Key::Period},
    {"slash", Key::Slash},
    {"capsLock", Key::CapsLock},
    {"printScreen", Key::PrintScreen},
    {"scrollLock", Key::ScrollLock},
    {"pause", Key::Pause},
    {"insert", Key::Insert},
    {"home", Key::Home},
    {"pageUp", Key::PageUp},
    {"delete", Key::Delete},
    {"end", Key::End},
    {"pageDown", Key::PageDown},
    {"rightArrow", Key::RightArrow},
    {"leftArrow", Key::LeftArrow},
    {"downArrow", Key::DownArrow},
    {"upArrow", Key::UpArrow},
    {"numLock", Key::NumLock},
    {"numpadDivide", Key::NumpadDivide},
    {"numpadMultiply", Key::NumpadMultiply},
    {"numpadMinus", Key::NumpadMinus},
    {"numpadPlus", Key::NumpadPlus},
    {"numpadEnter", Key::NumpadEnter},
    {"numpadPeriod", Key::NumpadPeriod},
    {"leftCtrl", Key::LeftCtrl},
    {"leftShift", Key::LeftShift},
    {"leftAlt", Key::LeftAlt},
    {"leftMeta", Key::LeftMeta},
    {"rightCtrl", Key::RightCtrl},
    {"rightShift", Key::RightShift},
    {"rightAlt", Key::RightAlt},
    {"rightMeta", Key::RightMeta},
};

// Enum values serve directly as slot indices, so renumbering Key or GamepadButton also moves the
// state slots.
int Slot(Key key) {
    return static_cast<int>(key);
}
int Slot(GamepadButton button) {
    return static_cast<int>(button);
}

}  // namespace

// In each case slotCount must be greater than every slot number handed to a control: InputDevice
// sizes its state from it, and its slot reads have no bounds check.
InputLayout::InputLayout(DeviceLayout deviceLayout) : layout(deviceLayout) {
    switch (layout) {
        case DeviceLayout::Keyboard: {
            slotCount = KEY_SLOT_COUNT;
            // Adding i to the slot of Key::A is right only while the enum keeps the letters
            // consecutive and in alphabetical order. The digit, numpad and function key loops
            // below need the same of their own runs.
            for (int i = 0; i < 26; ++i) {
                AddButton(std::string(1, static_cast<char>('a' + i)), Slot(Key::A) + i);
            }
            // This runs from 1 to 9, with i = 0 giving "1" and "numpad1". Zero is added by name
            // afterwards, so its enum value need not sit next to that of 1.
            for (int i = 0; i < 9; ++i) {
                AddButton(std::string(1, static_cast<char>('1' + i)), Slot(Key::Digit1) + i);
                AddButton("numpad" + std::string(1, static_cast<char>('1' + i)), Slot(Key::Numpad1) + i);
            }
            AddButton("0", Slot(Key::Digit0));
            AddButton("numpad0", Slot(Key::Numpad0));
            for (int i = 0; i < 12; ++i) {
                AddButton("f" + std::to_string(i + 1), Slot(Key::F1) + i);
            }
            for (const auto& named : NAMED_KEYS) {
                AddButton(named.name, Slot(named.key));
            }
            break;
        }
        case DeviceLayout::Mouse:
            // Three buttons and three x/y pairs take slots 0 to 8.
            slotCount = 9;
            AddButton("leftButton", 0);
            AddButton("rightButton", 1);
            AddButton("middleButton", 2);
            AddStick("position", 3, 4);
            AddStick("delta", 5, 6);
            AddStick("scroll", 7, 8);
            break;
        case DeviceLayout::Gamepad: {
            slotCount = 20;
            AddButton("buttonSouth", Slot(GamepadButton::South));
            AddButton("buttonEast", Slot(GamepadButton::East));
            AddButton("buttonWest", Slot(GamepadButton::West));
            AddButton("buttonNorth", Slot(GamepadButton::North));
            AddButton("select", Slot(GamepadButton::Select));
            AddButton("start", Slot(GamepadButton::Start));
            AddButton("leftStickPress", Slot(GamepadButton::LeftStickPress));
            AddButton("rightStickPress", Slot(GamepadButton::RightStickPress));
            AddButton("leftShoulder", Slot(GamepadButton::LeftShoulder));
            AddButton("rightShoulder", Slot(GamepadButton::RightShoulder));
            AddButton("leftTrigger", Slot(GamepadButton::LeftTrigger));
            AddButton("rightTrigger", Slot(GamepadButton::RightTrigger));
            // The slot order up, down, left, right is fixed: InputDevice subtracts slots[2] from
            // slots[3] for x and slots[1] from slots[0] for y, and writes them in the same order.
            ControlDef dpad{"dpad",
                            ControlKind::Dpad,
                            {Slot(GamepadButton::DpadUp), Slot(GamepadButton::DpadDown),
                             Slot(GamepadButton::DpadLeft), Slot(GamepadButton::DpadRight)}};
            // Registered by hand because neither helper makes a control with four slots. The index
            // is taken before push_back, while the list size is still the position the new entry
            // will get.
            byLowerName.emplace("dpad", static_cast<int>(controls.size()));
            controls.push_back(dpad);
            // These reuse the dpad's own slots, so a write to "dpad/up" also shows in the vector
            // read from "dpad".
            AddButton("dpad/up", Slot(GamepadButton::DpadUp));
            AddButton("dpad/down", Slot(GamepadButton::DpadDown));
            AddButton("dpad/left", Slot(GamepadButton::DpadLeft));
            AddButton("dpad/right", Slot(GamepadButton::DpadRight));
            AddStick("leftStick", Gamepad::LEFT_STICK_X_SLOT, Gamepad::LEFT_STICK_X_SLOT + 1);
            AddStick("rightStick", Gamepad::RIGHT_STICK_X_SLOT, Gamepad::RIGHT_STICK_X_SLOT + 1);
            break;
        }
    }
}

void InputLayout::AddButton(std::string name, int slot) {
    // The lower-case key must be made before the name is moved into the ControlDef below. emplace
    // keeps an existing entry, so a repeated name would still find the first control.
    byLowerName.emplace(Engine::Text::ToLower(name), static_cast<int>(controls.size()));
    controls.push_back(ControlDef{std::move(name), ControlKind::Button, {slot, 0, 0, 0}});
}

// Adds seven controls over two slots: the 2D control itself, its two signed axes and four one-way
// directions.
void InputLayout::AddStick(const std::string& name, int slotX, int slotY) {
    const auto add = [&](std::string controlName, ControlKind kind, int slot, int second, float sign) {
        byLowerName.emplace(Engine::Text::ToLower(controlName), static_cast<int>(controls.size()));
        controls.push_back(ControlDef{std::move(controlName), kind, {slot, second, 0, 0}, sign});
    };
    add(name, ControlKind::Stick, slotX, slotY, 1.0f);
    add(name + "/x", ControlKind::Axis, slotX, 0, 1.0f);
    add(name + "/y", ControlKind::Axis, slotY, 0, 1.0f);
    // Up and down share the y slot and differ only in sign. At y = -0.8, "up" reads 0, "down"
    // reads 0.8 and "y" reads -0.8.
    add(name + "/up", ControlKind::HalfAxis, slotY, 0, 1.0f);
    add(name + "/down", ControlKind::HalfAxis, slotY, 0, -1.0f);
    add(name + "/left", ControlKind::HalfAxis, slotX, 0, -1.0f);
    add(name + "/right", ControlKind::HalfAxis, slotX, 0, 1.0f);
}

// The first call builds all three tables, whichever layout is asked for. As function-local statics
// they are initialised once and last until the program ends, so the returned references may be
// kept.
const InputLayout& InputLayout::Of(DeviceLayout layout) {
    static const InputLayout keyboard(DeviceLayout::Keyboard);
    static const InputLayout mouse(DeviceLayout::Mouse);
    static const InputLayout gamepad(DeviceLayout::Gamepad);
    switch (layout) {
        case DeviceLayout::Keyboard:
            return keyboard;
        case DeviceLayout::Mouse:
            return mouse;
        case DeviceLayout::Gamepad:
            break;
    }
    return gamepad;
}

// The whole name is compared, so a caller must strip any angle brackets first: "<Mouse>" finds
// nothing.
std::optional<DeviceLayout> InputLayout::FindLayout(std::string_view name) {
    const std::string lower = Engine::Text::ToLower(name);
    if (lower == "keyboard") {
        return DeviceLayout::Keyboard;
    }
    if (lower == "mouse") {
        return DeviceLayout::Mouse;
    }
    if (lower == "gamepad") {
        return DeviceLayout::Gamepad;
    }
    return std::nullopt;
}

std::string_view InputLayout::Name(DeviceLayout layout) {
    switch (layout) {
        case DeviceLayout::Keyboard:
            return "Keyboard";
        case DeviceLayout::Mouse:
            return "Mouse";
        case DeviceLayout::Gamepad:
            break;
    }
    return "Gamepad";
}

// The path is the part below the device, such as "leftStick/up". It is lowered just as the keys
// were when added; without that, names with capitals would never be found.
std::optional<int> InputLayout::FindControl(std::string_view path) const {
    const auto found = byLowerName.find(Engine::Text::ToLower(path));
    if (found == byLowerName.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace Engine::Input
