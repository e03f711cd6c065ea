/*
 * Drives the frame loop with a fake window and a fake clock to check what components hear about
 * pausing and how long quitting waits for unfinished work. Window events pass through a
 * PauseTracker, which the loop asks for a change through a hook. For quitting, a component hands a
 * task to ExitWork, and FinishExitWork then calls an idle function until the task is done or the
 * time bound is reached; that idle function moves the clock, so no test really sleeps.
 */
#include "engine/async/CompletionSource.h"
#include "engine/async/ExitWork.h"
#include "engine/async/Task.h"
#include "engine/events/PauseTracker.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeEventSource.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Scene {
namespace {

using Events::EventType;

// Keeps the pause callbacks in order, so that a repeated or missing one shows up as well as a
// wrong value.
class PauseRecorder final : public Component {
public:
    std::vector<bool> pauses;

protected:
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

TEST(ApplicationLifecycle, MinimisingOrGoingToTheBackgroundPausesAndComingBackResumes) {
    TestSupport::FakeEventSource window;
    // Declared before the harness because the hook holds it by reference: the loop goes first at
    // the end of the test, then the tracker, then the window it listens to.
    Events::PauseTracker tracker(window);
    FrameHooks hooks;
    hooks.pauseChange = [&tracker] { return tracker.TakeChange(); };
    TestSupport::FrameHarness harness(std::move(hooks));
    auto& recorder = GameObject::Create("Recorder").AddComponent<PauseRecorder>();

    window.Send(EventType::WindowMinimized);
    harness.Step();
    EXPECT_TRUE(harness.Loop().IsPaused());
    window.Send(EventType::WindowRestored);
    harness.Step();
    window.Send(EventType::AppWillEnterBackground);
    // A second event for a state already entered must not lead to a second pause callback, so the
    // list below has one entry for the pair.
    window.Send(EventType::AppWillEnterBackground);
    harness.Step();
    window.Send(EventType::AppDidEnterForeground);
    harness.Step();
    EXPECT_EQ(recorder.pauses, (std::vector<bool>{true, false, true, false}));

    // Minimised and restored within one frame: nothing to tell.
    window.Send(EventType::WindowMinimized);
    window.Send(EventType::WindowRestored);
    harness.Step();
    EXPECT_EQ(recorder.pauses.size(), 4u);
    EXPECT_FALSE(harness.Loop().IsPaused());
}

// Starts a save when the application quits, as the shelter does, and lets the exit wait for it. The
// save's reply comes from another thread, as a network completion does.
class QuitSaver final : public Component {
public:
    // Stays open until the test completes it; until then SaveAsync is suspended and the tracked
    // save counts as pending.
    Async::CompletionSource<void> reply;
    bool saved = false;

protected:
    void OnApplicationQuit() override { Async::ExitWork::Track(SaveAsync(), "quit save"); }

private:
    Async::Task<void> SaveAsync() {
        co_await reply.GetTask();
        saved = true;
    }
};

struct ExitCase {
    std::string name;
    std::optional<double> replyAfter;  // seconds after the quit; none: never
    bool finished;
    double waited;  // seconds of real time the exit waits, within a step
};

class ExitWait : public ::testing::TestWithParam<ExitCase> {};

// The clock moves in steps of 0.05 s, so the wait can overshoot by up to one step, which the
// tolerance allows for. A reply due after 1 s is sent after about 20 idle calls; one due after 5 s
// is not sent at all, because idling ends at the 3 s bound.
TEST_P(ExitWait, QuitWaitsForTheSaveInFlightUpToTheBoundAndNoLonger) {
    constexpr double BOUND = 3.0;
    constexpr double STEP = 0.05;
    TestSupport::FrameHarness harness;
    auto& saver = GameObject::Create("Shelter").AddComponent<QuitSaver>();
    harness.Step();
    harness.Loop().RequestQuit();
    harness.Step();
    // Everything below assumes that the quit callback has run and started the save, so the test
    // stops here if it has not.
    ASSERT_TRUE(harness.Loop().HasQuit());
    EXPECT_EQ(Async::ExitWork::Pending(), 1u);

    const double quitAt = Time::Time::RealtimeSinceStartupAsDouble();
    const std::optional<double> replyAfter = GetParam().replyAfter;
    bool replied = false;
    const bool finished = harness.Loop().FinishExitWork(BOUND, [&] {
        harness.Clock().Advance(STEP);
        const double elapsed = Time::Time::RealtimeSinceStartupAsDouble() - quitAt;
        if (replyAfter && !replied && elapsed >= *replyAfter) {
            replied = true;
            // The thread completes a copy of the source, which stands for the same reply. Joining
            // at once means the result is set before the idle call returns, so the measured wait
            // does not depend on thread timing.
            std::thread([reply = saver.reply] { reply.SetResult(); }).join();
        }
    });
    const double waited = Time::Time::RealtimeSinceStartupAsDouble() - quitAt;

    EXPECT_EQ(finished, GetParam().finished);
    EXPECT_EQ(saver.saved, GetParam().finished);
    EXPECT_NEAR(waited, GetParam().waited, STEP + 1e-6);
    // A save that was given up on is not dropped from the count.
    EXPECT_EQ(Async::ExitWork::Pending(), GetParam().finished ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(ApplicationLifecycle, ExitWait,
                         ::testing::Values(ExitCase{"ReplyWithinTheBound", 1.0, true, 1.0},
                                           ExitCase{"ReplyAfterTheBound", 5.0, false, 3.0},
                                           ExitCase{"NoReply", std::nullopt, false, 3.0}),
                         TestSupport::ByName());

TEST(ApplicationLifecycle, ExitWithNothingInFlightDoesNotWait) {
    TestSupport::FrameHarness harness;
    harness.Loop().RequestQuit();
    harness.Step();
    int idles = 0;
    // With nothing pending the result is true straight away, and the idle function is not called
    // even once.
    EXPECT_TRUE(harness.Loop().FinishExitWork(3.0, [&idles] { ++idles; }));
    EXPECT_EQ(idles, 0);
}

}  // namespace
}  // namespace Engine::Scene
