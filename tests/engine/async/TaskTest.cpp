/*
 * Checks the coroutine tasks and the main-thread scheduler that resumes them. A task runs at once
 * up to its first suspension, and from there on it advances only when the fixture's Frame moves a
 * manual clock and runs the scheduler, so the timing is exact. The tests cover results, failures,
 * owners that end early, completion from another thread, timed waits, WhenAny and clearing. Small
 * helper coroutines record their progress in a trace owned by the test.
 */
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/async/WhenAny.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Engine::Async::AsyncOwner;
using Engine::Async::CompletionSource;
using Engine::Async::NextFrame;
using Engine::Async::Scheduler;
using Engine::Async::Task;

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Time::Time::SetClock(clock); }
    // Runs before the runtime member is destroyed. Clearing here keeps a coroutine that a test
    // left suspended, such as the slow one in the WhenAny test, from reaching into the next test.
    void TearDown() override {
        Scheduler::Main().Clear();
        EXPECT_EQ(Scheduler::Main().PendingCoroutines(), 0u);
    }

    // Plays one frame. The clock advances before the scheduler runs, so coroutines resumed in this
    // frame already see the new time.
    void Frame(double seconds = 1.0 / 60.0) {
        clock->Advance(seconds);
        Engine::Time::Time::BeginFrame();
        Scheduler::Main().RunFrame();
    }

    Engine::Runtime runtime;
    std::shared_ptr<Engine::Time::ManualClock> clock = std::make_shared<Engine::Time::ManualClock>();
};

// The trace is held by reference, so it must outlive every resumption of the coroutine. The tests
// declare it before the task for that reason.
Task<int> Immediate(std::vector<std::string>& trace) {
    trace.push_back("body");
    co_return 7;
}

Task<int> AfterFrames(int frames, std::vector<std::string>& trace) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        trace.push_back("frame " + std::to_string(i + 1));
    }
    co_return frames * 10;
}

Task<void> Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

// The thread id is taken after the await, so it names the thread that resumed the coroutine and
// not the one that started it.
Task<std::string> AwaitAndNoteThread(Task<std::string> task, std::thread::id& where) {
    std::string value = co_await task;
    where = std::this_thread::get_id();
    co_return value;
}

Task<int> Forward(Task<int> task) {
    co_return co_await task;
}

Task<int> Outer(std::vector<std::string>& trace) {
    trace.push_back("outer before");
    const int inner = co_await AfterFrames(2, trace);
    trace.push_back("outer after");
    co_return inner + 1;
}

TEST_F(TaskTest, StartsEagerlyAndRunsUntilItsFirstSuspension) {
    std::vector<std::string> trace;
    Task<int> task = Immediate(trace);
    EXPECT_EQ(trace, std::vector<std::string>{"body"});
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 7);
}

TEST_F(TaskTest, AwaitingResumesTheCallerInOrderOnLaterFrames) {
    std::vector<std::string> trace;
    Task<int> task = Outer(trace);
    EXPECT_EQ(trace, std::vector<std::string>{"outer before"});
    Frame();
    EXPECT_FALSE(task.IsCompleted());
    Frame();
    ASSERT_TRUE(task.IsCompleted());
    // AfterFrames(2) returns 2 * 10 = 20, and Outer adds 1.
    EXPECT_EQ(task.Result(), 21);
    EXPECT_EQ(trace, (std::vector<std::string>{"outer before", "frame 1", "frame 2", "outer after"}));
}

TEST_F(TaskTest, FailureReachesTheAwaiterAndResultRethrows) {
    Task<void> task = Throws();
    Frame();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::runtime_error);
}

// The first task is dropped while still suspended, yet its coroutine runs on and fails in the next
// frame. Forget replaces the general message with the given label. Two failures must give exactly
// two mentions of "boom", so neither is reported twice.
TEST_F(TaskTest, UnobservedAndForgottenFailuresAreWrittenToTheConsole) {
    Engine::ConsoleCapture console;
    { (void)Throws(); }
    Engine::Async::Forget(Throws(), "Loading the theme");
    Frame();
    EXPECT_TRUE(console.Contains("[Async] Unobserved task failure: boom"));
    EXPECT_TRUE(console.Contains("Loading the theme failed: boom"));
    EXPECT_EQ(console.Count("boom"), 2u);
}

// The loop has no exit of its own, so only the end of the owner's lifetime can stop it.
struct Owner : AsyncOwner {
    int resumed = 0;
    Task<void> Run() {
        for (;;) {
            co_await NextFrame();
            ++resumed;
        }
    }
    void End() { EndAsyncLifetime(); }
};

TEST_F(TaskTest, CoroutineOfAnEndedOwnerIsNeverResumedAgain) {
    auto owner = std::make_unique<Owner>();
    Task<void> task = owner->Run();
    Frame();
    EXPECT_EQ(owner->resumed, 1);
    owner->End();
    Frame();
    Frame();
    EXPECT_EQ(owner->resumed, 1);
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(Scheduler::Main().PendingCoroutines(), 0u);
}

TEST_F(TaskTest, DestroyedOwnerStopsItsCoroutineWaitingOnAnotherTask) {
    CompletionSource<int> source;
    struct Waiting : AsyncOwner {
        bool resumed = false;
        Task<void> Wait(Task<int> other) {
            (void)co_await other;
            resumed = true;
        }
    };
    auto owner = std::make_unique<Waiting>();
    Task<void> task = owner->Wait(source.GetTask());
    // Destroying the owner is enough: no explicit call to end its lifetime is needed, unlike in
    // the test above.
    owner.reset();
    // Resuming would write into the destroyed owner, which AddressSanitizer reports.
    source.SetResult(3);
    Frame();
    EXPECT_TRUE(task.IsCanceled());
}

TEST_F(TaskTest, CompletionFromAnotherThreadResumesOnTheMainThreadAtTheNextFrame) {
    CompletionSource<std::string> source;
    std::thread::id resumedOn;
    Task<std::string> task = AwaitAndNoteThread(source.GetTask(), resumedOn);
    // The lambda holds a copy of the source, and completing the copy completes the task taken from
    // the original. Joining first makes the next check independent of thread timing: the result is
    // already set, but the awaiting coroutine has to wait for a frame.
    std::thread worker([source] { source.SetResult(std::string("done")); });
    worker.join();
    EXPECT_FALSE(task.IsCompleted());
    Frame();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "done");
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

// SetResult returns whether it was the call that completed the task. The result stays readable
// after its source is gone, while a source that goes away without a result leaves a task that
// throws BrokenPromise.
TEST_F(TaskTest, FirstCompletionWinsAndADroppedSourceBreaksItsTask) {
    Task<int> task;
    {
        CompletionSource<int> source;
        task = source.GetTask();
        EXPECT_TRUE(source.SetResult(1));
        EXPECT_FALSE(source.SetResult(2));
    }
    EXPECT_EQ(task.Result(), 1);

    Task<int> broken;
    {
        CompletionSource<int> source;
        broken = source.GetTask();
    }
    EXPECT_THROW(broken.Result(), Engine::Async::BrokenPromise);
}

TEST_F(TaskTest, WaitRealtimeEndsOnTheFirstFrameAtOrPastItsDeadline) {
    Task<void> zero = Engine::Async::WaitRealtime(0.0f);
    Task<void> negative = Engine::Async::WaitRealtime(-1.0f);
    EXPECT_TRUE(zero.IsCompleted());
    EXPECT_TRUE(negative.IsCompleted());

    Task<void> wait = Engine::Async::WaitRealtime(2.0f);
    int frames = 0;
    // The limit of 1000 frames turns a wait that never ends into a failed check instead of a hang.
    while (!wait.IsCompleted() && frames < 1000) {
        Frame(0.25);
        ++frames;
    }
    // 2.0 / 0.25 = 8 frames. Both values are exact in binary, so no rounding can add a ninth.
    EXPECT_EQ(frames, 8);
}

TEST_F(TaskTest, WaitGameTimeFollowsTheTimeScale) {
    Engine::Time::Time::SetTimeScale(0.5f);
    Task<void> wait = Engine::Async::WaitGameTime(1.0f);
    int frames = 0;
    while (!wait.IsCompleted() && frames < 1000) {
        Frame(0.25);
        ++frames;
    }
    // At half speed each frame of 0.25 s adds 0.125 s of game time, and 1.0 / 0.125 = 8.
    EXPECT_EQ(frames, 8);
}

TEST_F(TaskTest, WhenAnyGivesTheIndexOfTheFirstToFinish) {
    std::vector<std::string> trace;
    CompletionSource<int> never;
    Task<int> slow = AfterFrames(3, trace);
    Task<int> fast = AfterFrames(1, trace);
    Task<std::size_t> any = Engine::Async::WhenAny(never.GetTask(), slow, fast);
    Frame();
    ASSERT_TRUE(any.IsCompleted());
    // The index follows the argument order: never is 0, slow is 1 and fast is 2. The other two are
    // still pending at this point.
    EXPECT_EQ(any.Result(), 2u);
}

TEST_F(TaskTest, ClearDestroysEveryPendingCoroutine) {
    std::vector<std::string> trace;
    CompletionSource<int> never;
    (void)AfterFrames(100, trace);
    (void)Forward(never.GetTask());
    // Dropping the returned tasks does not end their coroutines. One waits for a frame and the
    // other for a source that is never completed, and both count as pending.
    EXPECT_EQ(Scheduler::Main().PendingCoroutines(), 2u);
    Scheduler::Main().Clear();
    EXPECT_EQ(Scheduler::Main().PendingCoroutines(), 0u);
}

}  // namespace
