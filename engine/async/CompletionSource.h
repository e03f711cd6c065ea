#pragma once
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Engine::Async {

// Thrown into the awaiters of a CompletionSource whose every copy was dropped before it completed.
class BrokenPromise : public std::runtime_error {
public:
    BrokenPromise() : std::runtime_error("the operation ended without a result") {}
};

// The producer side of a Task: whoever holds it completes the task once. Any thread may complete it;
// the result is handed to the main thread, which resumes the awaiters (at once when completed on the
// main thread, else at its next frame). Copies share one task. When the last copy is dropped without
// a completion, the task fails with BrokenPromise, so nobody waits for ever.
template <typename T = void>
class CompletionSource final {
public:
    CompletionSource() : shared(std::make_shared<Shared>()) {}

    Task<T> GetTask() const { return Task<T>(shared->state); }

    // The first completion wins; later ones return false and change nothing.
    template <typename U = T>
    requires(!std::is_void_v<U>) bool SetResult(U value) const {
        if (!shared->Claim()) {
            return false;
        }
        shared->Deliver(
            [value = std::move(value)](Detail::State<T>& state) mutable { state.Succeed(std::move(value)); });
        return true;
    }
    template <typename U = T>
    requires std::is_void_v<U>
    bool SetResult() const {
        if (!shared->Claim()) {
            return false;
        }
        shared->Deliver([](Detail::State<T>& state) { state.Succeed(); });
        return true;
    }
    bool SetException(std::exception_ptr error) const {
        if (!shared->Claim()) {
            return false;
        }
        shared->Deliver([error](Detail::State<T>& state) { state.Fail(error); });
        return true;
    }

private:
    struct Shared {
        // The state is created on the thread that made the source (the main thread) and is only
        // touched there; other threads only move a completion across.
        std::shared_ptr<Detail::State<T>> state = std::make_shared<Detail::State<T>>();
        std::atomic<bool> claimed{false};

        bool Claim() { return !claimed.exchange(true); }

        template <typename Apply>
        void Deliver(Apply apply) {
            std::shared_ptr<Detail::State<T>> target = state;
            auto complete = [target, apply = std::move(apply)]() mutable {
                apply(*target);
                if (!Scheduler::Main().IsClearing()) {
                    target->RunContinuations();
                }
            };
            if (Scheduler::Main().IsMainThread()) {
                complete();
            } else {
                Scheduler::Main().Post(std::move(complete));
            }
        }

        ~Shared() {
            // Nobody holds the task any more: there is no one to tell.
            if (state.use_count() == 1) {
                return;
            }
            if (Claim()) {
                Deliver(
                    [](Detail::State<T>& broken) { broken.Fail(std::make_exception_ptr(BrokenPromise())); });
            }
        }
    };
    std::shared_ptr<Shared> shared;
};

}  // namespace Engine::Async
