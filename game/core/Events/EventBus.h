#pragma once
#include "game/core/Events/IEventBus.h"

#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Services {

// Handlers run in subscription order over a copy of the list: a handler added during a publication
// first hears the next one, and one removed during it is still called if it comes later. A handler
// may publish; that delivery happens at once, inside the outer one. Main thread only.
class EventBus final : public IEventBus {
public:
    void Clear() override;

    // How many handlers T has (diagnostics and tests).
    template <typename T>
    std::size_t HandlerCount() const {
        const auto it = _handlers.find(std::type_index(typeid(T)));
        return it == _handlers.end() ? 0 : it->second.size();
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
    std::unordered_map<std::type_index, std::vector<ErasedHandler>> _handlers;
};

}  // namespace Services
