#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine::Async {

// Completes with the index of the first of the given tasks to finish (successfully or not); the
// others keep running. A task that has already finished wins at once, the first such in order.
template <typename... Ts>
Task<std::size_t> WhenAny(const Task<Ts>&... tasks) {
    CompletionSource<std::size_t> first;
    std::size_t index = 0;
    (
        [&](const auto& task) {
            const std::size_t mine = index++;
            task.OnCompleted([first, mine] { first.SetResult(mine); });
        }(tasks),
        ...);
    return first.GetTask();
}

template <typename T>
Task<std::size_t> WhenAny(const std::vector<Task<T>>& tasks) {
    CompletionSource<std::size_t> first;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].OnCompleted([first, i] { first.SetResult(i); });
    }
    return first.GetTask();
}

}  // namespace Engine::Async
