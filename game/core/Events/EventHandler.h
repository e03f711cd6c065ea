#pragma once
#include <concepts>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace Services {

// A subscriber of the event bus: an owner object and one of its operations. Two handlers are equal
// when they have the same owner and the same operation, however often they were built, which is
// what lets a later Unsubscribe find the earlier Subscribe:
//
//     eventBus->Subscribe(EventHandler<MapLoadedEvent>::Of(this, &MapStreamer::OnMapLoaded));
//     eventBus->Unsubscribe(EventHandler<MapLoadedEvent>::Of(this, &MapStreamer::OnMapLoaded));
//
// For a lambda, name the operation explicitly: EventHandler<T>(this, "OnMapLoaded", [this](...) {...}).
// The owner must outlive its subscription; a default-constructed handler is null and ignored.
template <typename T>
class EventHandler final {
public:
    using Function = std::function<void(const T&)>;

    EventHandler() = default;
    EventHandler(const void* ownerObject, std::string_view operationName, Function call)
        : owner(ownerObject),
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
        handler.operation = MethodKey(method);
        handler.function = [target, method](const T& evt) { (target->*method)(evt); };
        return handler;
    }

    explicit operator bool() const { return static_cast<bool>(function); }
    bool operator==(const EventHandler& other) const {
        return owner == other.owner && operation == other.operation;
    }

    const void* Owner() const { return owner; }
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
    std::string operation;
    Function function;
};

}  // namespace Services
