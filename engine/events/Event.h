#pragma once
#include <cstdint>
#include <string>

namespace Engine::Events {

// Key codes. The values are the platform layer's own key codes, so every key arrives even when it has
// no name here; the named ones are those the engine and the game refer to.
enum class Key : std::int32_t {
    Unknown = 0,
    Backspace = '\b',
    Tab = '\t',
    Return = '\r',
    Escape = 27,
    Space = ' ',
    Delete = 127,
    Num0 = '0',
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1 = 0x4000003A,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home = 0x4000004A,
    PageUp = 0x4000004B,
    End = 0x4000004D,
    PageDown = 0x4000004E,
    Right = 0x4000004F,
    Left = 0x40000050,
    Down = 0x40000051,
    Up = 0x40000052,
    KeypadEnter = 0x40000058,
    LeftCtrl = 0x400000E0,
    LeftShift = 0x400000E1,
    LeftAlt = 0x400000E2,
    RightCtrl = 0x400000E4,
    RightShift = 0x400000E5,
    RightAlt = 0x400000E6,
};

// Modifier bits of KeyModifiers.
enum KeyModifier : std::uint32_t {
    MODIFIER_NONE = 0,
    MODIFIER_SHIFT = 1u << 0,
    MODIFIER_CTRL = 1u << 1,
    MODIFIER_ALT = 1u << 2,
    MODIFIER_GUI = 1u << 3,
};

enum class MouseButton : std::uint8_t { None = 0, Left = 1, Middle = 2, Right = 3 };

enum class EventType {
    Quit,           // the user closed the window
    WindowResized,  // width, height: the new output size in pixels
    WindowFocusLost,
    WindowFocusGained,
    WindowMinimized,
    WindowRestored,          // from minimised (or maximised) back to normal
    AppWillEnterBackground,  // the platform is sending the program to the background
    AppDidEnterForeground,   // and brought it back
    KeyDown,                 // key, scancode, modifiers, repeat
    KeyUp,                   // key, scancode, modifiers
    TextInput,               // text: UTF-8 typed text
    MouseMove,               // x, y in output pixels; dx, dy
    MouseButtonDown,         // x, y, button, clicks
    MouseButtonUp,           // x, y, button
    MouseWheel,       // x, y: pointer position; wheelX, wheelY: scroll amount (positive y away from the user)
    ControllerAdded,  // which: the controller's instance id
    ControllerRemoved,     // which
    ControllerButtonDown,  // which, button
    ControllerButtonUp,    // which, button
    ControllerAxis,        // which, axis, value in [-1, 1]
    FingerDown,            // which: the finger's id; x, y in output pixels
    FingerMove,            // which, x, y; dx, dy
    FingerUp,              // which, x, y
    Other,
};

// One platform event, as the engine's libraries see it. Positions are in output pixels (the window's
// drawable size), origin at the top-left corner, y down.
struct Event {
    EventType type = EventType::Other;
    Key key = Key::Unknown;
    std::int32_t scancode = 0;
    std::uint32_t modifiers = MODIFIER_NONE;
    bool repeat = false;
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    float wheelX = 0.0f;
    float wheelY = 0.0f;
    MouseButton button = MouseButton::None;
    bool fromTouch = false;  // a mouse event the platform made from a touch (the finger events come too)
    int clicks = 0;
    int width = 0;
    int height = 0;
    std::int32_t which = 0;
    int controllerButton = 0;
    int axis = 0;
    float value = 0.0f;
};

}  // namespace Engine::Events
