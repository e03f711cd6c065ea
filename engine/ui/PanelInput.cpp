/*
 * Turns input events into UI events and carries them through the element tree. HandleEvent
 * converts the pointer position to layout units, picks the topmost element there, updates hover,
 * press and focus, and passes an event object to Dispatch, which runs it from the root to the
 * target and back up. Keys and text go to the focused element instead of the picked one. Hover,
 * press and focus are weak references, locked before use. The result tells the caller whether the
 * UI took the event.
 */
#include "engine/ui/Panel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Engine::Ui {

namespace {

// A disabled element is passed over, but the event travels on, so enabled ancestors of a disabled
// target still receive it.
bool SkipsCallbacks(const EventBase& event, const VisualElement& element) {
    return !event.ReachesDisabled() && !element.EnabledInHierarchy();
}

// Moves a state from the chain of from (the element and its ancestors) to the chain of to; the
// elements whose states changed go to changed.
void MoveStateOnChain(VisualElement* from, VisualElement* to, std::uint32_t state,
                      std::vector<VisualElement*>& changed) {
    std::vector<std::pair<VisualElement*, std::uint32_t>> before;
    // The old chain is cleared before the new one is set, so an ancestor of both ends up with the
    // state. A null end simply means an empty chain.
    for (VisualElement* e = from; e != nullptr; e = e->Parent()) {
        before.emplace_back(e, e->panelPseudoStates);
        e->panelPseudoStates &= ~state;
    }
    for (VisualElement* e = to; e != nullptr; e = e->Parent()) {
        before.emplace_back(e, e->panelPseudoStates);
        e->panelPseudoStates |= state;
    }
    for (const auto& [element, states] : before) {
        // An ancestor of both chains has two entries in before; the search keeps it from being
        // listed twice.
        if (element->panelPseudoStates != states &&
            std::find(changed.begin(), changed.end(), element) == changed.end()) {
            changed.push_back(element);
        }
    }
}

// Searches children before their parent and the last child first, the reverse of the drawing
// order, so the topmost element wins. Children may lie outside a parent that does not clip, so a
// miss on the parent alone does not end the search.
VisualElement* PickIn(VisualElement& element, Vector2 point) {
    if (element.computed.display == DisplayStyle::None) {
        return nullptr;
    }
    const bool inside = element.worldBound.Contains(point.x, point.y);
    const bool clips = element.computed.overflow == Overflow::Hidden || element.ScrollsVertically();
    if (clips && !inside) {
        return nullptr;
    }
    const auto& children = element.HierarchyChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (VisualElement* found = PickIn(**it, point)) {
            return found;
        }
    }
    // Reached when no child took the point. An element that is invisible or has another picking
    // mode lets it through to whatever lies behind.
    if (inside && element.GetPickingMode() == PickingMode::Position &&
        element.computed.visibility == Visibility::Visible) {
        return &element;
    }
    return nullptr;
}

}  // namespace

VisualElement* Panel::Pick(Vector2 point) {
    return PickIn(*root, point);
}

void Panel::Dispatch(EventBase& event, VisualElement* target) {
    if (target == nullptr) {
        return;
    }
    // The path is held alive: callbacks may remove elements from the tree while the event travels.
    std::vector<VisualElement*> path;
    std::vector<std::shared_ptr<VisualElement>> keepAlive;
    // The path is fixed before the first callback, so changes to the tree on the way do not alter
    // who receives the event.
    for (VisualElement* e = target; e != nullptr; e = e->Parent()) {
        path.push_back(e);
        keepAlive.push_back(e->weak_from_this().lock());
    }
    // Collected from the target upwards, then turned round: the root comes first and the target
    // last.
    std::reverse(path.begin(), path.end());
    event.target = target;

    event.propagationPhase = PropagationPhase::TrickleDown;
    // The bound leaves out the last entry, the target, which has its own phase.
    for (std::size_t i = 0; i + 1 < path.size() && !event.IsPropagationStopped(); ++i) {
        if (SkipsCallbacks(event, *path[i])) {
            continue;
        }
        event.currentTarget = path[i];
        path[i]->InvokeCallbacks(event, true);
    }
    if (event.IsPropagationStopped()) {
        return;
    }
    event.propagationPhase = PropagationPhase::AtTarget;
    event.currentTarget = target;
    if (!SkipsCallbacks(event, *target)) {
        // The target runs its trickle down callbacks first, then its bubble up ones, then its
        // built-in handling. Preventing the default skips only the built-in part; stopping
        // propagation ends everything that follows.
        target->InvokeCallbacks(event, true);
        if (!event.IsPropagationStopped()) {
            target->InvokeCallbacks(event, false);
        }
        if (!event.IsPropagationStopped() && !event.IsDefaultPrevented()) {
            target->HandleEventBubbleUp(event);
        }
    }
    if (!event.Bubbles()) {
        return;
    }
    event.propagationPhase = PropagationPhase::BubbleUp;
    // Starts at the target's parent, since the test lowers i before the first pass: with three
    // entries it visits 1 and 0. A path holding only the target gives no pass.
    for (std::size_t i = path.size() - 1; i-- > 0 && !event.IsPropagationStopped();) {
        if (SkipsCallbacks(event, *path[i])) {
            continue;
        }
        event.currentTarget = path[i];
        path[i]->InvokeCallbacks(event, false);
        if (!event.IsPropagationStopped() && !event.IsDefaultPrevented()) {
            path[i]->HandleEventBubbleUp(event);
        }
    }
    event.currentTarget = nullptr;
}

// Hover belongs to the whole chain of ancestors, not just the picked element. Null clears it, and
// an unchanged element costs no restyling.
void Panel::UpdateHover(VisualElement* element) {
    const std::shared_ptr<VisualElement> previous = hovered.lock();
    if (previous.get() == element) {
        return;
    }
    std::vector<VisualElement*> changed;
    MoveStateOnChain(previous.get(), element, PSEUDO_HOVER, changed);
    hovered = element != nullptr ? element->weak_from_this() : std::weak_ptr<VisualElement>();
    for (VisualElement* e : changed) {
        MarkStyleDirty(*e);
    }
}

// Works like UpdateHover for the active state. The element stored here also receives pointer moves
// until the button is released.
void Panel::SetPressed(VisualElement* element) {
    const std::shared_ptr<VisualElement> previous = pressed.lock();
    if (previous.get() == element) {
        return;
    }
    std::vector<VisualElement*> changed;
    MoveStateOnChain(previous.get(), element, PSEUDO_ACTIVE, changed);
    pressed = element != nullptr ? element->weak_from_this() : std::weak_ptr<VisualElement>();
    for (VisualElement* e : changed) {
        MarkStyleDirty(*e);
    }
}

bool Panel::HandleEvent(const Render::Event& event) {
    // Events come in pixels and element bounds are in layout units: at a scale of 1.5, pixel 300
    // becomes 200.
    const Vector2 point{event.x / scale, event.y / scale};
    auto fill = [&](PointerEventBase& pointer) {
        pointer.position = point;
        pointer.button = event.button;
        // Events that carry no click count are reported with 1.
        pointer.clickCount = std::max(1, event.clicks);
        pointer.modifiers = event.modifiers;
    };
    switch (event.type) {
        case Render::EventType::MouseMove: {
            VisualElement* target = Pick(point);
            UpdateHover(target);
            const std::shared_ptr<VisualElement> capture = pressed.lock();
            // While an element is pressed it receives the moves even when the pointer has left it,
            // so a drag goes on outside its bounds. Hover still follows the element under the
            // pointer.
            VisualElement* receiver = capture ? capture.get() : target;
            if (receiver != nullptr) {
                PointerMoveEvent move;
                fill(move);
                move.localPosition = {point.x - receiver->WorldBound().x, point.y - receiver->WorldBound().y};
                Dispatch(move, receiver);
            }
            return target != nullptr;
        }
        case Render::EventType::MouseButtonDown: {
            VisualElement* target = Pick(point);
            UpdateHover(target);
            if (target == nullptr) {
                if (event.button == Render::MouseButton::Left) {
                    // A left press on empty space takes the focus away; other buttons leave it.
                    SetFocus(nullptr);
                }
                return false;
            }
            // SetFocus runs callbacks that may remove the target from the tree, yet it is still
            // needed for the press and the event below.
            const std::shared_ptr<VisualElement> keep = target->weak_from_this().lock();
            if (event.button == Render::MouseButton::Left) {
                VisualElement* focusTarget = target;
                // Climbs to the nearest ancestor that can take the focus. If there is none the
                // result is null, and the current focus is cleared.
                while (focusTarget != nullptr &&
                       !(focusTarget->Focusable() && focusTarget->EnabledInHierarchy())) {
                    focusTarget = focusTarget->Parent();
                }
                SetFocus(focusTarget);
                SetPressed(target);
            }
            PointerDownEvent down;
            fill(down);
            down.localPosition = {point.x - target->WorldBound().x, point.y - target->WorldBound().y};
            Dispatch(down, target);
            return true;
        }
        case Render::EventType::MouseButtonUp: {
            VisualElement* target = Pick(point);
            const std::shared_ptr<VisualElement> keep =
                target != nullptr ? target->weak_from_this().lock() : nullptr;
            // Remembered before the press is released, because the click test below needs it. The
            // release comes first, so callbacks of the up event no longer find an element pressed.
            const std::shared_ptr<VisualElement> wasPressed = pressed.lock();
            if (event.button == Render::MouseButton::Left) {
                SetPressed(nullptr);
            }
            if (target != nullptr) {
                PointerUpEvent up;
                fill(up);
                up.localPosition = {point.x - target->WorldBound().x, point.y - target->WorldBound().y};
                Dispatch(up, target);
            }
            // A click needs the press and the release on the same element (the release may be on a
            // descendant of the pressed one).
            if (event.button == Render::MouseButton::Left && target != nullptr && wasPressed &&
                wasPressed->GetPanel() == this && wasPressed->Contains(target)) {
                // Sent to the element under the release: pressing a button and releasing on its
                // label clicks the label. Pressing the label and releasing on the button beside it
                // gives no click. The panel is checked as well because the up event's callbacks
                // may have removed the pressed element.
                ClickEvent click;
                fill(click);
                click.localPosition = {point.x - target->WorldBound().x, point.y - target->WorldBound().y};
                Dispatch(click, target);
            }
            // A release outside every element still counts as taken when the press began in the
            // UI.
            return target != nullptr || wasPressed != nullptr;
        }
        case Render::EventType::MouseWheel: {
            VisualElement* target = Pick(point);
            if (target == nullptr) {
                return false;
            }
            WheelEvent wheel;
            fill(wheel);
            // Both signs are flipped: a wheelY of 1 arrives as a delta of -1.
            wheel.delta = {-event.wheelX, -event.wheelY};
            Dispatch(wheel, target);
            return true;
        }
        case Render::EventType::KeyDown: {
            const std::shared_ptr<VisualElement> target = focused.lock();
            if (!target) {
                return false;
            }
            // Tab moves the focus and is not sent as a key down event. Without a focused element
            // it is left to the caller like other keys.
            if (event.key == Render::Key::Tab) {
                FocusNext((event.modifiers & Render::MODIFIER_SHIFT) != 0);
                return true;
            }
            KeyDownEvent key;
            key.keyCode = event.key;
            key.modifiers = event.modifiers;
            Dispatch(key, target.get());
            return true;
        }
        case Render::EventType::KeyUp: {
            const std::shared_ptr<VisualElement> target = focused.lock();
            if (!target) {
                return false;
            }
            KeyUpEvent key;
            key.keyCode = event.key;
            key.modifiers = event.modifiers;
            Dispatch(key, target.get());
            return true;
        }
        case Render::EventType::TextInput: {
            const std::shared_ptr<VisualElement> target = focused.lock();
            if (!target) {
                return false;
            }
            TextInputEvent text;
            text.text = event.text;
            Dispatch(text, target.get());
            return true;
        }
        default:
            return false;
    }
}

}  // namespace Engine::Ui
