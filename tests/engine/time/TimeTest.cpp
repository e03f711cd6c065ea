/*
 * Drives the engine's time functions from a hand-moved clock, so the expected times do not depend
 * on how fast the tests run.
 */
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::Time::ManualClock;
using Engine::Time::Time;

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the clock is installed, so that 100 is the starting point and a reading of
        // 102.5 counts as 2.5 seconds since startup.
        clock->Set(100.0);
        Time::SetClock(clock);
    }
    Engine::Runtime runtime;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(TimeTest, RealTimeCountsFromStartupAndIgnoresTheTimeScale) {
    Time::SetTimeScale(0.0f);
    clock->Advance(2.5);
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 2.5f);
    Time::BeginFrame();
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
}

TEST_F(TimeTest, GameTimeFollowsScaledFrameDeltasCappedPerFrame) {
    Time::SetTimeScale(2.0f);
    clock->Advance(0.1);
    Time::BeginFrame();
    EXPECT_NEAR(Time::DeltaTime(), 0.2f, 1e-6);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1f, 1e-6);
    clock->Advance(10.0);  // a stall counts as one capped frame
    Time::BeginFrame();
    EXPECT_NEAR(Time::UnscaledDeltaTime(), Time::MAXIMUM_DELTA_TIME, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 2);
}

TEST_F(TimeTest, FixedStepsFollowGameTime) {
    clock->Advance(0.05);
    Time::BeginFrame();
    int steps = 0;
    // Takes due steps one by one; two whole steps fit into 0.05 seconds, and the remainder is too
    // short for a third.
    while (Time::FixedStepDue()) {
        Time::ConsumeFixedStep();
        ++steps;
    }
    EXPECT_EQ(steps, 2);
}

}  // namespace
