/*
 * Pairs presses with releases through `down`, the set of pointers whose press was accepted.
 * HandleEvent picks the events that matter and names the pointer; Down and Up then update the set
 * before they call the handlers, so a release is reported only after a reported press.
 */
#include "engine/canvas/PointerTracker.h"

#include "engine/events/EventSource.h"

namespace Engine::Canvas {

using Events::EventType;

PointerTracker::PointerTracker(Events::IEventSource& source, Handlers pointerHandlers)
    : events(source), handlers(std::move(pointerHandlers)) {
    // The listener captures this, so the destructor has to remove it.
    listener = events.AddEventListener([this](const Events::Event& event) { HandleEvent(event); });
}

PointerTracker::~PointerTracker() {
    events.RemoveEventListener(listener);
}

void PointerTracker::HandleEvent(const Events::Event& event) {
    const Vector2 at{event.x, event.y};
    switch (event.type) {
        case EventType::FingerDown:
            Down(event.which, at);
            break;
        case EventType::FingerUp:
            Up(event.which, at);
            break;
        case EventType::MouseButtonDown:
            if (event.button == Events::MouseButton::Left && !event.fromTouch) {
                Down(MOUSE, at);
            }
            break;
        case EventType::MouseButtonUp:
            if (event.button == Events::MouseButton::Left && !event.fromTouch) {
                Up(MOUSE, at);
            }
            break;
        default:
            break;
    }
}

void PointerTracker::Down(std::int64_t pointer, Vector2 at) {
    // A second press of a pointer already down is dropped without asking `taken`.
    if (down.contains(pointer) || (handlers.taken && handlers.taken())) {
        return;
    }
    down.insert(pointer);
    if (handlers.pressed) {
        handlers.pressed(pointer, at);
    }
}

void PointerTracker::Up(std::int64_t pointer, Vector2 at) {
    // Erasing is also the test: 0 means that the press was refused or never seen, so its release
    // is dropped too.
    if (down.erase(pointer) == 0) {
        return;
    }
    if (handlers.released) {
        handlers.released(pointer, at);
    }
}

}  // namespace Engine::Canvas
