#pragma once
#include "engine/async/AsyncOwner.h"
#include "engine/async/Scheduler.h"

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::Async {

// What a task that was stopped with its owner throws into whoever awaits it.
class TaskCanceled : public std::runtime_error {
public:
    TaskCanceled() : std::runtime_error("the task was cancelled") {}
};

// The message of a stored exception, for log lines.
std::string DescribeException(const std::exception_ptr& error);

template <typename T = void>
class Task;

namespace Detail {

// Writes the failure of a task whose result nobody ever looked at.
void ReportUnobservedFailure(const std::exception_ptr& error);

enum class Status { Running, Succeeded, Faulted, Canceled };

// Completion state shared by a task's coroutine frame, its Task handles and its awaiters.
// Main thread only.
class StateBase {
public:
    StateBase() = default;
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;
    ~StateBase() {
        if (status == Status::Faulted && !observed) {
            ReportUnobservedFailure(error);
        }
    }

    bool IsDone() const { return status != Status::Running; }
    Status GetStatus() const { return status; }
    const std::exception_ptr& Error() const { return error; }
    void MarkObserved() { observed = true; }

    void AddContinuation(Waiter waiter) { continuations.push_back({std::move(waiter), {}}); }
    void AddCallback(std::function<void()> callback) { continuations.push_back({{}, std::move(callback)}); }

    void Fail(std::exception_ptr failure) {
        status = Status::Faulted;
        error = std::move(failure);
    }
    void Cancel() {
        status = Status::Canceled;
        error = std::make_exception_ptr(TaskCanceled());
    }

    // Resumes everything that waits for this state, in the order it started waiting.
    void RunContinuations() {
        std::vector<Entry> waiting;
        waiting.swap(continuations);
        for (Entry& entry : waiting) {
            if (entry.callback) {
                entry.callback();
            } else {
                Scheduler::Resume(entry.waiter);
            }
        }
    }

protected:
    Status status = Status::Running;

private:
    struct Entry {
        Waiter waiter;
        std::function<void()> callback;
    };
    std::exception_ptr error;
    bool observed = false;
    std::vector<Entry> continuations;
};

template <typename T>
class State final : public StateBase {
public:
    template <typename U>
    void Succeed(U&& result) {
        value.emplace(std::forward<U>(result));
        status = Status::Succeeded;
    }
    T& Value() { return *value; }

private:
    std::optional<T> value;
};

template <>
class State<void> final : public StateBase {
public:
    void Succeed() { status = Status::Succeeded; }
};

// Common part of every task promise: the owner binding and the frame bookkeeping.
class PromiseBase {
public:
    PromiseBase() = default;

    // A member coroutine of an AsyncOwner (the compiler passes *this first) is bound to its owner.
    template <typename Self, typename... Args>
    requires std::derived_from<std::remove_cvref_t<Self>, AsyncOwner>
    explicit PromiseBase(Self& self, Args&...) : owner(self.AsyncLifetime()), hasOwner(true) {}

    std::suspend_never initial_suspend() noexcept { return {}; }

    Waiter MakeWaiter(std::coroutine_handle<> handle) const { return {handle, frameAlive, owner, hasOwner}; }

private:
    std::shared_ptr<const void> frameAlive = std::make_shared<char>(0);
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
};

template <typename T>
class PromiseCommon : public PromiseBase {
public:
    using PromiseBase::PromiseBase;

    PromiseCommon(const PromiseCommon&) = delete;
    PromiseCommon& operator=(const PromiseCommon&) = delete;

    std::shared_ptr<State<T>> state = std::make_shared<State<T>>();

    void unhandled_exception() { state->Fail(std::current_exception()); }

    // The frame destroys itself at the end; then whoever waits is resumed.
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
            std::shared_ptr<State<T>> finished = handle.promise().state;
            handle.destroy();
            finished->RunContinuations();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

protected:
    // Called from the derived promise's destructor: a frame destroyed before it finished (its owner went
    // away, or the scheduler was cleared) leaves its task cancelled.
    void CancelIfUnfinished() {
        if (state->IsDone()) {
            return;
        }
        state->Cancel();
        if (!Scheduler::Main().IsClearing()) {
            std::shared_ptr<State<T>> canceled = state;
            Scheduler::Main().Post([canceled] { canceled->RunContinuations(); });
        }
    }
};

template <typename T>
class Promise final : public PromiseCommon<T> {
public:
    Promise() { Register(); }
    template <typename Self, typename... Args>
    requires std::derived_from<std::remove_cvref_t<Self>, AsyncOwner>
    explicit Promise(Self& self, Args&... args) : PromiseCommon<T>(self, args...) { Register(); }
    ~Promise() {
        Scheduler::Main().UnregisterFrame(std::coroutine_handle<Promise>::from_promise(*this).address());
        this->CancelIfUnfinished();
    }

    Task<T> get_return_object();

    template <typename U>
    void return_value(U&& result) {
        this->state->Succeed(std::forward<U>(result));
    }

private:
    void Register() {
        Scheduler::Main().RegisterFrame(std::coroutine_handle<Promise>::from_promise(*this).address());
    }
};

template <>
class Promise<void> final : public PromiseCommon<void> {
public:
    Promise() { Register(); }
    template <typename Self, typename... Args>
    requires std::derived_from<std::remove_cvref_t<Self>, AsyncOwner>
    explicit Promise(Self& self, Args&... args) : PromiseCommon<void>(self, args...) { Register(); }
    ~Promise() {
        Scheduler::Main().UnregisterFrame(std::coroutine_handle<Promise>::from_promise(*this).address());
        CancelIfUnfinished();
    }

    Task<void> get_return_object();
    void return_void() { state->Succeed(); }

private:
    void Register() {
        Scheduler::Main().RegisterFrame(std::coroutine_handle<Promise>::from_promise(*this).address());
    }
};

// The waiter of the coroutine that is suspending, bound to its owner when it has one.
template <typename P>
Waiter WaiterOf(std::coroutine_handle<P> handle) {
    static_assert(std::is_base_of_v<PromiseBase, P>, "only Task coroutines can await engine awaitables");
    return handle.promise().MakeWaiter(handle);
}

}  // namespace Detail

// The result of an asynchronous operation, and the coroutine type of every FooAsync function.
// GCC 12 lays out the frame wrongly for a co_await inside an if or while condition, which
// corrupts the promise: await into a local first, then test it.
// The coroutine starts at once and runs on the main thread until it first suspends; it keeps running
// when nobody holds its Task. Awaiting gives the result or rethrows the failure. A Task is a cheap
// copyable handle to shared state. Main thread only.
template <typename T>
class [[nodiscard]] Task final {
public:
    using promise_type = Detail::Promise<T>;

    Task() = default;
    explicit Task(std::shared_ptr<Detail::State<T>> sharedState) : state(std::move(sharedState)) {}

    bool IsValid() const { return state != nullptr; }
    bool IsCompleted() const { return state && state->IsDone(); }
    bool IsSucceeded() const { return state && state->GetStatus() == Detail::Status::Succeeded; }
    bool IsFaulted() const { return state && state->GetStatus() == Detail::Status::Faulted; }
    bool IsCanceled() const { return state && state->GetStatus() == Detail::Status::Canceled; }

    // The failure of a finished task, or null. Reading it counts as observing the task.
    std::exception_ptr Exception() const {
        if (!state) {
            return nullptr;
        }
        state->MarkObserved();
        return state->Error();
    }

    // The result of a finished task; rethrows its failure. Throws std::logic_error when unfinished.
    decltype(auto) Result() const {
        if (!IsCompleted()) {
            throw std::logic_error("Task::Result read before the task finished");
        }
        state->MarkObserved();
        if (state->Error()) {
            std::rethrow_exception(state->Error());
        }
        if constexpr (!std::is_void_v<T>) {
            return static_cast<T&>(state->Value());
        }
    }

    // Calls callback on the main thread once the task has finished (at once when it already has). The
    // callback is kept in the task's state until then, so it must not hold the task itself.
    void OnCompleted(std::function<void()> callback) const {
        if (IsCompleted()) {
            callback();
        } else {
            state->AddCallback(std::move(callback));
        }
    }

    struct Awaiter {
        std::shared_ptr<Detail::State<T>> state;
        bool await_ready() const { return state->IsDone(); }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> handle) {
            state->AddContinuation(Detail::WaiterOf(handle));
        }
        T await_resume() {
            state->MarkObserved();
            if (state->Error()) {
                std::rethrow_exception(state->Error());
            }
            if constexpr (std::is_copy_constructible_v<T>) {
                return state->Value();  // several coroutines may await one task
            } else if constexpr (!std::is_void_v<T>) {
                return std::move(state->Value());
            }
        }
    };
    Awaiter operator co_await() const {
        if (!state) {
            throw std::logic_error("awaiting an empty Task");
        }
        return Awaiter{state};
    }

    // A task that has already finished with the given result.
    template <typename U = T>
    requires(!std::is_void_v<U>) static Task FromResult(U value) {
        auto finished = std::make_shared<Detail::State<T>>();
        finished->Succeed(std::move(value));
        return Task(std::move(finished));
    }
    template <typename U = T>
    requires std::is_void_v<U>
    static Task Completed() {
        auto finished = std::make_shared<Detail::State<void>>();
        finished->Succeed();
        return Task(std::move(finished));
    }
    static Task FromException(std::exception_ptr error) {
        auto failed = std::make_shared<Detail::State<T>>();
        failed->Fail(std::move(error));
        return Task(std::move(failed));
    }

private:
    std::shared_ptr<Detail::State<T>> state;
};

namespace Detail {
template <typename T>
Task<T> Promise<T>::get_return_object() {
    return Task<T>(this->state);
}
inline Task<void> Promise<void>::get_return_object() {
    return Task<void>(state);
}
}  // namespace Detail

void ReportForgottenFailure(const std::string& what, const std::exception_ptr& error);

namespace Detail {
// Waits for a task nobody else awaits and writes its failure. A coroutine rather than a callback on the
// task's state, so that nothing keeps the state alive in a cycle when the task never finishes.
template <typename T>
Task<void> WatchForgotten(Task<T> task, std::string what) {
    try {
        (void)co_await task;
    } catch (const TaskCanceled&) {
    } catch (...) {
        ReportForgottenFailure(what, std::current_exception());
    }
}
}  // namespace Detail

// Lets a task run on its own: nobody awaits it, and a failure is written to the console as
// "<what> failed: <message>". A cancelled task is not a failure.
template <typename T>
void Forget(const Task<T>& task, std::string what) {
    if (task.IsValid()) {
        (void)Detail::WatchForgotten(task, std::move(what));
    }
}

}  // namespace Engine::Async
