#pragma once
#include "game/core/Events/EventHandler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace Services {

// Type-keyed publish/subscribe between components that do not know each other. Keyed by the exact
// static event type: no matching by base type. Main thread only.
class IEventBus {
public:
    // A handler with its event type erased, as the implementation stores it.
    struct ErasedHandler {
        const void* owner = nullptr;
        std::optional<std::weak_ptr<const void>> life;  // watched owners only
        std::string operation;
        std::function<void(const void*)> call;

        // True once a watched owner is gone: the handler must never be called again.
        bool Ended() const { return life && life->expired(); }
        bool SameAs(const ErasedHandler& other) const {
            return owner == other.owner && operation == other.operation;
        }
    };

    virtual ~IEventBus() = default;

    // Delivers evt to the handlers of T, synchronously, inside this call. A handler that throws
    // stops the delivery and the exception reaches the caller.
    template <typename T>
    void Publish(const T& evt) {
        PublishErased(std::type_index(typeid(T)), &evt);
    }
    // An absent event delivers nothing.
    template <typename T>
    void Publish(const std::shared_ptr<T>& evt) {
        if (evt) {
            Publish<T>(*evt);
        }
    }

    template <typename T>
    void Subscribe(const EventHandler<T>& handler) {
        if (handler) {
            SubscribeErased(std::type_index(typeid(T)), Erase(handler));
        }
    }

    template <typename T>
    void Unsubscribe(const EventHandler<T>& handler) {
        if (handler) {
            UnsubscribeErased(std::type_index(typeid(T)), Erase(handler));
        }
    }

    // Removes every handler of every type.
    virtual void Clear() = 0;

protected:
    virtual void PublishErased(std::type_index type, const void* evt) = 0;
    virtual void SubscribeErased(std::type_index type, ErasedHandler handler) = 0;
    virtual void UnsubscribeErased(std::type_index type, const ErasedHandler& handler) = 0;

private:
    template <typename T>
    static ErasedHandler Erase(const EventHandler<T>& handler) {
        ErasedHandler erased;
        erased.owner = handler.Owner();
        erased.life = handler.Life();
        erased.operation = handler.Operation();
        erased.call = [function = handler.Call()](const void* evt) { function(*static_cast<const T*>(evt)); };
        return erased;
    }
};

}  // namespace Services
