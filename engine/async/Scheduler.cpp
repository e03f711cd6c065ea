/*
 * Resumes parked coroutines and runs posted work on the main thread. Post only touches a
 * mutex-guarded queue, so other threads can hand work over; RunFrame drains that queue, resumes
 * the parked waiters, then drains again. Clear drops both queues and destroys the registered
 * frames.
 */
#include "engine/async/Scheduler.h"

namespace Engine::Async {

// Whichever thread first calls Main() is recorded as the main thread.
Scheduler::Scheduler() : mainThread(std::this_thread::get_id()) {}

Scheduler& Scheduler::Main() {
    static Scheduler scheduler;
    return scheduler;
}

void Scheduler::Post(std::function<void()> work) {
    std::lock_guard lock(postedMutex);
    posted.push_back(std::move(work));
}

void Scheduler::AddNextFrame(Waiter waiter) {
    nextFrame.push_back(std::move(waiter));
}

void Scheduler::Resume(const Waiter& waiter) {
    // This test comes first because the handle of a destroyed frame dangles and may be neither
    // resumed nor destroyed.
    if (waiter.frame.expired()) {
        return;
    }
    if (waiter.hasOwner && waiter.owner.expired()) {
        waiter.handle.destroy();
        return;
    }
    waiter.handle.resume();
}

void Scheduler::RunFrame() {
    auto drainPosted = [this] {
        for (;;) {
            std::vector<std::function<void()>> batch;
            {
                std::lock_guard lock(postedMutex);
                // Swapped out under the lock but run outside it: work that calls Post would
                // otherwise lock the same mutex twice.
                batch.swap(posted);
            }
            if (batch.empty()) {
                return;
            }
            for (auto& work : batch) {
                work();
            }
        }
    };

    drainPosted();
    std::vector<Waiter> due;
    // A coroutine that awaits the next frame again during this pass lands in the emptied list, so
    // it waits for the following call.
    due.swap(nextFrame);
    for (const Waiter& waiter : due) {
        Resume(waiter);
    }
    drainPosted();
}

void Scheduler::Clear() {
    clearing = true;
    nextFrame.clear();
    {
        std::lock_guard lock(postedMutex);
        posted.clear();
    }
    // Destroying one frame may release others' state but never destroys another frame, so walking
    // a snapshot and skipping what has gone meanwhile is enough.
    while (!liveFrames.empty()) {
        void* address = *liveFrames.begin();
        std::coroutine_handle<>::from_address(address).destroy();
        liveFrames.erase(address);
    }
    {
        std::lock_guard lock(postedMutex);
        posted.clear();
    }
    clearing = false;
}

}  // namespace Engine::Async
