#pragma once
#include "game/core/Events/IEventBus.h"

#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Services {

// Handlers run in subscription order over a copy of the list: a handler added during a publication
// first hears the next one, and one removed during it is still called if it comes later. A handler
// may publish; that delivery happens at once, inside the outer one. A handler whose watched owner has
// ended is never called and is dropped (see EventHandler). Main thread only.
class EventBus final : public IEventBus {
public:
    void Clear() override;

    // How many live handlers T has (diagnostics and tests).
    template <typename T>
    std::size_t HandlerCount() const {
        const auto it = _handlers.find(std::type_index(typeid(T)));
        if (it == _handlers.end()) {
            return 0;
        }
        std::size_t count = 0;
        for (const ErasedHandler& handler : it->second) {
            count += handler.Ended() ? 0 : 1;
        }
        return count;
    }
    // Whether T has an entry; a type has one only while its list is non-empty.
    template <typename T>
    bool HasEntry() const {
        return _handlers.contains(std::type_index(typeid(T)));
    }

protected:
    void PublishErased(std::type_index type, const void* evt) override;
    void SubscribeErased(std::type_index type, ErasedHandler handler) override;
    void UnsubscribeErased(std::type_index type, const ErasedHandler& handler) override;

private:
    // Forgets the handlers of T whose owners have ended, and T's entry when none is left.
    void DropEnded(std::type_index type);

    std::unordered_map<std::type_index, std::vector<ErasedHandler>> _handlers;
};

}  // namespace Services
