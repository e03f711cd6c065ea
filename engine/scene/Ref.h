#pragma once
#include "engine/core/Assert.h"
#include "engine/scene/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine::Scene {

class Transform;

namespace Detail {

// The life token of a transform is that of its game object.
std::weak_ptr<const void> TransformLifeToken(const Transform& transform);

template <typename T>
std::weak_ptr<const void> LifeTokenOf(const T& target) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return target.LifeToken();
    } else if constexpr (std::is_same_v<std::remove_cv_t<T>, Transform>) {
        return TransformLifeToken(target);
    } else {
        static_assert(std::is_polymorphic_v<T>, "Ref<T> needs a scene object, a transform or an interface");
        if (const auto* object = dynamic_cast<const Object*>(&target)) {
            return object->LifeToken();
        }
        return {};
    }
}

}  // namespace Detail

// A weak reference to a game object, a transform, a component or an interface implemented by a
// component. It reads as empty (false, Get() null) once the target has been destroyed, so it is what a
// component keeps across frames instead of a raw pointer. Copyable; main thread only.
template <typename T>
class Ref final {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: an empty reference reads like a null pointer
    Ref(T* target) {        // NOLINT: implicit, as a pointer would be
        if (target != nullptr) {
            token = Detail::LifeTokenOf(*target);
            if (!token.expired()) {
                pointer = target;
            }
        }
    }
    Ref(T& target) : Ref(&target) {}  // NOLINT: implicit, as a pointer would be

    template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
        Ref(const Ref<U>& other)  // NOLINT: upcast, as with pointers
        : token(other.token), pointer(other.Get()) {}

    // The target, or null once it has been destroyed.
    T* Get() const { return token.expired() ? nullptr : pointer; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* target = Get();
        ENGINE_ASSERT(target != nullptr,
                      "dereferencing an empty Ref (its target was destroyed or never set)");
        return target;
    }
    T& operator*() const { return *operator->(); }

    void Reset() {
        token.reset();
        pointer = nullptr;
    }

    friend bool operator==(const Ref& left, const Ref& right) { return left.Get() == right.Get(); }
    friend bool operator==(const Ref& left, const T* right) { return left.Get() == right; }
    friend bool operator==(const Ref& left, std::nullptr_t) { return left.Get() == nullptr; }

private:
    template <typename>
    friend class Ref;

    std::weak_ptr<const void> token;
    T* pointer = nullptr;
};

}  // namespace Engine::Scene
