#pragma once
#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>

namespace Engine::Events {
class IEventSource;
struct Event;
}  // namespace Engine::Events

namespace Engine::Canvas {

// Turns platform events into presses and releases of pointers: each finger is a pointer of its own,
// the mouse's left button is one more (MOUSE). The mouse events the platform makes from a touch are
// left out, since the finger events come too. A press the `taken` check refuses (another layer of UI
// is under the pointer) is not reported, nor is its release. Positions are output pixels. Main thread
// only.
class PointerTracker final {
public:
    static constexpr std::int64_t MOUSE = -1;

    struct Handlers {
        std::function<void(std::int64_t pointer, Vector2 at)> pressed;
        std::function<void(std::int64_t pointer, Vector2 at)> released;
        // Asked at each press; true keeps the press from the canvas.
        std::function<bool()> taken;
    };

    // Listens to the source until destroyed; the source must outlive it.
    PointerTracker(Events::IEventSource& source, Handlers handlers);
    ~PointerTracker();
    PointerTracker(const PointerTracker&) = delete;
    PointerTracker& operator=(const PointerTracker&) = delete;

    void HandleEvent(const Events::Event& event);

private:
    void Down(std::int64_t pointer, Vector2 at);
    void Up(std::int64_t pointer, Vector2 at);

    Events::IEventSource& events;
    Handlers handlers;
    std::size_t listener = 0;
    std::set<std::int64_t> down;
};

}  // namespace Engine::Canvas
