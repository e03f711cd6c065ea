#pragma once
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"

#include <chrono>
#include <thread>

namespace Engine::Net::Testing {

// Runs frames until the task has finished or the real-time bound has passed. Network work happens on
// other threads, so frames are spaced by a millisecond instead of spinning.
template <typename T>
bool RunUntilDone(const Async::Task<T>& task, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        Async::Scheduler::Main().RunFrame();
        if (task.IsCompleted()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Runs frames until the predicate holds or the real-time bound has passed.
template <typename Predicate>
bool RunFramesUntil(Predicate done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        Async::Scheduler::Main().RunFrame();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace Engine::Net::Testing
