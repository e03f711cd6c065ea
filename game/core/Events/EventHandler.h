#pragma once
#include "engine/scene/Object.h"

#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Services {

namespace Detail {

// The life of a subscriber, when it can be watched: a scene object's life token (also found through
// an interface the object implements), or the control block of a service held by shared_ptr that
// derives from enable_shared_from_this. Nothing for any other owner.
template <typename TOwner>
std::optional<std::weak_ptr<const void>> LifeOf(const TOwner* owner) {
    if (owner == nullptr) {
        return std::nullopt;
    }
    if constexpr (std::is_base_of_v<Engine::Scene::Object, TOwner>) {
        return owner->LifeToken();
    } else {
        if constexpr (requires { owner->weak_from_this(); }) {
            std::weak_ptr<const void> life = owner->weak_from_this();
            // An owner not (yet) held by a shared_ptr has an empty weak_this: no life to watch.
            const bool empty = !life.owner_before(std::weak_ptr<const void>{}) &&
                               !std::weak_ptr<const void>{}.owner_before(life);
            if (!empty) {
                return life;
            }
        }
        if constexpr (std::is_polymorphic_v<TOwner>) {
            if (const auto* object = dynamic_cast<const Engine::Scene::Object*>(owner)) {
                return object->LifeToken();
            }
        }
        return std::nullopt;
    }
}

}  // namespace Detail

// A subscriber of the event bus: an owner object and one of its operations. Two handlers are equal
// when they have the same owner and the same operation, however often they were built, which is
// what lets a later Unsubscribe find the earlier Subscribe:
//
//     eventBus->Subscribe(EventHandler<MapLoadedEvent>::Of(this, &MapStreamer::OnMapLoaded));
//     eventBus->Unsubscribe(EventHandler<MapLoadedEvent>::Of(this, &MapStreamer::OnMapLoaded));
//
// For a lambda, name the operation explicitly: EventHandler<T>(this, "OnMapLoaded", [this](...) {...}).
// A subscription ends with its owner when the owner's life can be watched (a scene object or component,
// or a service owned by shared_ptr through enable_shared_from_this): the bus never calls it afterwards
// and drops it, even if the owner never unsubscribed. Any other owner must outlive its subscription.
// A default-constructed handler is null and ignored.
template <typename T>
class EventHandler final {
public:
    using Function = std::function<void(const T&)>;

    EventHandler() = default;
    template <typename TOwner>
    EventHandler(const TOwner* ownerObject, std::string_view operationName, Function call)
        : owner(ownerObject),
          life(Detail::LifeOf(ownerObject)),
          operation(std::string("#") + std::string(operationName)),
          function(std::move(call)) {}

    // A member function of the owner's class or of one of its bases.
    template <typename TOwner, typename TClass>
    requires std::derived_from<TOwner, TClass>
    static EventHandler Of(TOwner* owner, void (TClass::*method)(const T&)) {
        EventHandler handler;
        if (owner == nullptr || method == nullptr) {
            return handler;
        }
        TClass* target = owner;
        handler.owner = owner;
        handler.life = Detail::LifeOf(static_cast<const TOwner*>(owner));
        handler.operation = MethodKey(method);
        handler.function = [target, method](const T& evt) { (target->*method)(evt); };
        return handler;
    }

    explicit operator bool() const { return static_cast<bool>(function); }
    bool operator==(const EventHandler& other) const {
        return owner == other.owner && operation == other.operation;
    }

    const void* Owner() const { return owner; }
    // The owner's life, when it is watched; expired once the owner is gone.
    const std::optional<std::weak_ptr<const void>>& Life() const { return life; }
    const std::string& Operation() const { return operation; }
    const Function& Call() const { return function; }

private:
    // The identity of a member function: its class and the bytes of the member pointer.
    template <typename Method>
    static std::string MethodKey(Method method) {
        std::string key = typeid(Method).name();
        key += ':';
        char bytes[sizeof(Method)];
        std::memcpy(bytes, &method, sizeof(Method));
        key.append(bytes, sizeof(Method));
        return key;
    }

    const void* owner = nullptr;
    std::optional<std::weak_ptr<const void>> life;
    std::string operation;
    Function function;
};

}  // namespace Services
