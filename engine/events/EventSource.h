#pragma once
#include "engine/events/Event.h"

#include <cstddef>
#include <functional>

namespace Engine::Events {

// Something that hands out platform events: the window, or a test's stand-in. Main thread only.
class IEventSource {
public:
    using Listener = std::function<void(const Event&)>;
    using ListenerId = std::size_t;

    virtual ~IEventSource() = default;
    // Each added listener has its own id; listeners hear events in the order they were added.
    virtual ListenerId AddEventListener(Listener listener) = 0;
    virtual void RemoveEventListener(ListenerId id) = 0;
};

}  // namespace Engine::Events
