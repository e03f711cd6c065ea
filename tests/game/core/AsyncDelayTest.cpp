/*
 * Checks that a delay completes during a frame, once real time has reached its deadline, and that
 * a delay of zero or less is complete from the start. The harness supplies the clock and the
 * frames.
 */
#include "game/core/Utils/AsyncDelay.h"

#include "engine/time/Time.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

namespace {

using Utils::AsyncDelay;

TEST(AsyncDelay, ZeroAndNegativeCompleteAtOnce) {
    TestSupport::FrameHarness harness;
    EXPECT_TRUE(AsyncDelay::Seconds(0).IsCompleted());
    EXPECT_TRUE(AsyncDelay::Seconds(-1).IsCompleted());
    EXPECT_TRUE(AsyncDelay::Milliseconds(0).IsCompleted());
}

TEST(AsyncDelay, CompletesOnTheFirstFrameAtOrPastTheDeadline) {
    TestSupport::FrameHarness harness;
    auto delay = AsyncDelay::Seconds(2);
    EXPECT_FALSE(delay.IsCompleted());
    harness.Step(3, 0.5);  // 1.5 s
    EXPECT_FALSE(delay.IsCompleted());
    harness.Step(1, 0.5);  // 2.0 s
    EXPECT_TRUE(delay.IsCompleted());
}

TEST(AsyncDelay, AdvancesOnlyWhileFramesRun) {
    TestSupport::FrameHarness harness;
    auto delay = AsyncDelay::Seconds(1);
    harness.Clock().Advance(5);  // time passes, but no frame runs
    EXPECT_FALSE(delay.IsCompleted());
    // A frame of zero length is enough: it notices the 5 s that have already passed.
    harness.Step(1, 0);
    EXPECT_TRUE(delay.IsCompleted());
}

TEST(AsyncDelay, WaitsRealTimeWhateverTheTimeScale) {
    TestSupport::FrameHarness harness;
    Engine::Time::Time::SetTimeScale(0);
    auto delay = AsyncDelay::Milliseconds(1500);
    // At 0.1 s a frame, 1.5 s needs about 15 of the 20 frames allowed.
    EXPECT_TRUE(harness.RunUntil([&] { return delay.IsCompleted(); }, 20, 0.1));
    EXPECT_GE(Engine::Time::Time::RealtimeSinceStartup(), 1.5f);
    // The scale is global and would otherwise carry over into later tests.
    Engine::Time::Time::SetTimeScale(1);
}

}  // namespace
