#pragma once
#include "engine/async/Task.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Async {

namespace Detail {

// The tasks that are counted as exit work, by name. Shared with each watcher, so that a watcher whose
// frame is destroyed late (by the scheduler's teardown) still finds it.
struct ExitWorkRegistry {
    std::vector<std::string> pending;
};

// Counts one task from its start until its watcher's frame ends, however it ends.
class ExitWorkScope final {
public:
    ExitWorkScope(std::shared_ptr<ExitWorkRegistry> registry, std::string what);
    ~ExitWorkScope();
    ExitWorkScope(const ExitWorkScope&) = delete;
    ExitWorkScope& operator=(const ExitWorkScope&) = delete;

private:
    std::shared_ptr<ExitWorkRegistry> registry;
    std::string what;
};

std::shared_ptr<ExitWorkRegistry> CurrentExitWork();

template <typename T>
Task<void> WatchExitWork(Task<T> task, std::string what) {
    const ExitWorkScope scope(CurrentExitWork(), what);
    co_await WatchForgotten(std::move(task), std::move(what));
}

}  // namespace Detail

// Work the program lets finish before it exits, such as a save started when the application quits.
// After the quit the program keeps resuming coroutines until no tracked task is left, within a bound
// (Scene::FrameLoop::FinishExitWork). State of the current runtime; main thread only.
class ExitWork final {
public:
    ExitWork() = delete;

    // Lets the task run on its own, as Forget does (its failure is written as "<what> failed: ..."),
    // and counts it as exit work until it has ended: finished, failed or cancelled with its owner.
    template <typename T>
    static void Track(const Task<T>& task, std::string what) {
        if (task.IsValid()) {
            (void)Detail::WatchExitWork(task, std::move(what));
        }
    }

    static std::size_t Pending();
    // The names of the tracked tasks that have not ended, in the order they were tracked.
    static std::vector<std::string> PendingNames();
};

}  // namespace Engine::Async
