#pragma once
#include "engine/events/EventSource.h"

#include <map>
#include <utility>

namespace TestSupport {

// Hands events to its listeners as a window would, in the order they were added.
class FakeEventSource final : public Engine::Events::IEventSource {
public:
    ListenerId AddEventListener(Listener listener) override {
        listeners[next] = std::move(listener);
        return next++;
    }
    void RemoveEventListener(ListenerId id) override { listeners.erase(id); }

    void Send(const Engine::Events::Event& event) {
        const auto copy = listeners;  // a listener may add or remove listeners
        for (const auto& [id, listener] : copy) {
            listener(event);
        }
    }
    void Send(Engine::Events::EventType type) {
        Engine::Events::Event event;
        event.type = type;
        Send(event);
    }
    std::size_t Listeners() const { return listeners.size(); }

private:
    std::map<ListenerId, Listener> listeners;
    ListenerId next = 1;
};

}  // namespace TestSupport
