#pragma once
#include <memory>

namespace Engine::Async {

// Base of objects whose coroutines must stop with them (scene components). A member-function
// coroutine of such an object is bound to it: once the object has ended its async lifetime (or is
// destroyed), the coroutine is never resumed again; its frame is destroyed at the point where it
// would have resumed, and tasks waiting for it see it cancelled.
class AsyncOwner {
public:
    AsyncOwner() = default;
    // A copy is a new owner with a lifetime of its own.
    AsyncOwner(const AsyncOwner&) : AsyncOwner() {}
    AsyncOwner& operator=(const AsyncOwner&) { return *this; }
    ~AsyncOwner() = default;

    std::weak_ptr<const void> AsyncLifetime() const { return alive; }
    bool AsyncLifetimeEnded() const { return alive == nullptr; }

protected:
    void EndAsyncLifetime() { alive.reset(); }

private:
    std::shared_ptr<const void> alive = std::make_shared<char>(0);
};

}  // namespace Engine::Async
