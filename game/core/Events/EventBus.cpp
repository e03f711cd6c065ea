#include "game/core/Events/EventBus.h"

#include <algorithm>

namespace Services {

void EventBus::Clear() {
    _handlers.clear();
}

void EventBus::DropEnded(std::type_index type) {
    const auto it = _handlers.find(type);
    if (it == _handlers.end()) {
        return;
    }
    std::erase_if(it->second, [](const ErasedHandler& handler) { return handler.Ended(); });
    if (it->second.empty()) {
        _handlers.erase(it);
    }
}

void EventBus::PublishErased(std::type_index type, const void* evt) {
    if (evt == nullptr) {
        return;
    }
    DropEnded(type);
    const auto it = _handlers.find(type);
    if (it == _handlers.end()) {
        return;
    }
    // A copy: handlers may subscribe, unsubscribe or publish while we walk it.
    const std::vector<ErasedHandler> handlers = it->second;
    for (const ErasedHandler& handler : handlers) {
        // An owner may end during the publication, destroyed by an earlier handler.
        if (!handler.Ended()) {
            handler.call(evt);
        }
    }
}

void EventBus::SubscribeErased(std::type_index type, ErasedHandler handler) {
    if (!handler.call || handler.Ended()) {
        return;
    }
    // Handlers of ended owners go first: a new owner may live at a dead one's address.
    DropEnded(type);
    std::vector<ErasedHandler>& handlers = _handlers[type];
    const bool present = std::any_of(handlers.begin(), handlers.end(),
                                     [&](const ErasedHandler& existing) { return existing.SameAs(handler); });
    if (!present) {
        handlers.push_back(std::move(handler));
    }
}

void EventBus::UnsubscribeErased(std::type_index type, const ErasedHandler& handler) {
    DropEnded(type);
    const auto it = _handlers.find(type);
    if (it == _handlers.end()) {
        return;
    }
    std::vector<ErasedHandler>& handlers = it->second;
    const auto found = std::find_if(handlers.begin(), handlers.end(),
                                    [&](const ErasedHandler& existing) { return existing.SameAs(handler); });
    if (found != handlers.end()) {
        handlers.erase(found);
    }
    if (handlers.empty()) {
        _handlers.erase(it);
    }
}

}  // namespace Services
