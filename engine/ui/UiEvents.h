#pragma once
#include "engine/core/Math.h"
#include "engine/render/Event.h"

#include <cstdint>
#include <string>

namespace Engine::Ui {

class VisualElement;

enum class PropagationPhase { None, TrickleDown, AtTarget, BubbleUp };
// Whether a callback hears an event on its way down to the target (before the target's own callbacks)
// or on its way back up (the default).
enum class TrickleDown { NoTrickleDown, TrickleDown };

// An event sent to an element: it travels from the panel's root down to the target, then back up
// (when it bubbles). Callbacks of disabled elements do not hear pointer, click, wheel and keyboard
// events; their ancestors still do.
class EventBase {
public:
    virtual ~EventBase() = default;

    VisualElement* target = nullptr;         // the element the event is about
    VisualElement* currentTarget = nullptr;  // the element whose callback runs
    PropagationPhase propagationPhase = PropagationPhase::None;

    void StopPropagation() { propagationStopped = true; }
    bool IsPropagationStopped() const { return propagationStopped; }
    // Keeps the target's control from acting on the event (a text field from inserting a key...).
    void PreventDefault() { defaultPrevented = true; }
    bool IsDefaultPrevented() const { return defaultPrevented; }

    virtual bool Bubbles() const { return true; }
    virtual bool ReachesDisabled() const { return false; }

private:
    bool propagationStopped = false;
    bool defaultPrevented = false;
};

// Pointer positions are in panel units, relative to the panel's top-left corner.
class PointerEventBase : public EventBase {
public:
    Vector2 position;
    Vector2 localPosition;  // relative to the current target's top-left corner
    Render::MouseButton button = Render::MouseButton::Left;
    int clickCount = 1;
    std::uint32_t modifiers = 0;
};

class PointerDownEvent final : public PointerEventBase {};
class PointerUpEvent final : public PointerEventBase {};
class PointerMoveEvent final : public PointerEventBase {};
class PointerEnterEvent final : public PointerEventBase {
public:
    bool Bubbles() const override { return false; }
    bool ReachesDisabled() const override { return true; }
};
class PointerLeaveEvent final : public PointerEventBase {
public:
    bool Bubbles() const override { return false; }
    bool ReachesDisabled() const override { return true; }
};
// The pointer went down and up again on the target (or inside it).
class ClickEvent final : public PointerEventBase {};

// delta.y > 0 scrolls down (towards the end of the content).
class WheelEvent final : public PointerEventBase {
public:
    Vector2 delta;
};

class KeyDownEvent final : public EventBase {
public:
    Render::Key keyCode = Render::Key::Unknown;
    std::uint32_t modifiers = 0;
};
class KeyUpEvent final : public EventBase {
public:
    Render::Key keyCode = Render::Key::Unknown;
    std::uint32_t modifiers = 0;
};
// Typed text (UTF-8), sent to the focused element.
class TextInputEvent final : public EventBase {
public:
    std::string text;
};

class FocusInEvent final : public EventBase {
public:
    bool ReachesDisabled() const override { return true; }
};
class FocusOutEvent final : public EventBase {
public:
    bool ReachesDisabled() const override { return true; }
};

// A control's value changed through the user or through a setter that notifies.
template <class T>
class ChangeEvent final : public EventBase {
public:
    T previousValue{};
    T newValue{};
    bool ReachesDisabled() const override { return true; }
};

}  // namespace Engine::Ui
