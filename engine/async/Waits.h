#pragma once
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"

#include <coroutine>

namespace Engine::Async {

// `co_await NextFrame()` resumes at the next frame's task step.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) const {
        Scheduler::Main().AddNextFrame(Detail::WaiterOf(handle));
    }
    void await_resume() const noexcept {}
};
inline NextFrameAwaiter NextFrame() {
    return {};
}

// Completes on the first frame at which the given real time has passed (at once for seconds <= 0).
Task<void> WaitRealtime(float seconds);

// Completes on the first frame at which the given game time (scaled by the time scale) has passed.
Task<void> WaitGameTime(float seconds);

}  // namespace Engine::Async
