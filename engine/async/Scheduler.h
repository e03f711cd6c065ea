#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Engine::Async {

// One suspended coroutine and the lifetime it is bound to (see AsyncOwner).
// `frame` expires when the coroutine's frame is destroyed, so a waiter left behind somewhere (in a task
// that finishes after Clear, say) is never resumed.
struct Waiter {
    std::coroutine_handle<> handle;
    std::weak_ptr<const void> frame;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
};

// Resumes the coroutines of the main thread. Owned by the process; the frame loop calls RunFrame once
// per frame. Everything but Post is main-thread only.
class Scheduler final {
public:
    static Scheduler& Main();

    // Resumes, in this order: work handed over from other threads, coroutines that asked for the next
    // frame before this call began, and work posted during this call, until nothing is left.
    void RunFrame();

    // Queues work for the main thread's next RunFrame. Callable from any thread.
    void Post(std::function<void()> work);

    // Parks a coroutine until the next RunFrame.
    void AddNextFrame(Waiter waiter);

    // Resumes a coroutine now, or destroys its frame when its owner is gone.
    static void Resume(const Waiter& waiter);

    // Destroys every pending coroutine frame and drops queued work without running it. For shutdown and
    // test teardown; must not be called from inside a coroutine.
    void Clear();
    bool IsClearing() const { return clearing; }

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    std::size_t PendingCoroutines() const { return liveFrames.size(); }

    // Bookkeeping of coroutine frames, used by the task promise.
    void RegisterFrame(void* address) { liveFrames.insert(address); }
    void UnregisterFrame(void* address) { liveFrames.erase(address); }

private:
    Scheduler();

    std::thread::id mainThread;
    std::vector<Waiter> nextFrame;
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    std::unordered_set<void*> liveFrames;
    bool clearing = false;
};

}  // namespace Engine::Async
