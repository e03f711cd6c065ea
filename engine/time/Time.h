#pragma once
#include "engine/time/Clock.h"

#include <cstdint>
#include <memory>

namespace Engine::Time {

// The frame clock of the main loop. Main thread only.
// Real time is read live from the installed clock; game time, the deltas and the frame count advance
// once per frame in BeginFrame. Game time follows the time scale; real time never does.
class Time final {
public:
    // Installs the real-time source; start-up time becomes its current reading.
    static void SetClock(std::shared_ptr<IClock> clock);
    static const IClock& Clock();

    // Seconds of real time since start-up, read at the call.
    static float RealtimeSinceStartup();
    static double RealtimeSinceStartupAsDouble();

    // Scaled seconds since start-up, as of the current frame (or fixed step while one runs).
    static float GameTime();
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime() { return FIXED_DELTA_TIME; }
    static float TimeScale();
    static void SetTimeScale(float scale);
    static std::int64_t FrameCount();

    // Starts a frame: measures the real time since the previous one (capped at MAXIMUM_DELTA_TIME),
    // scales it, advances game time and counts the frame. Called by the frame loop only.
    static void BeginFrame();

    // Fixed-step bookkeeping for the frame loop: whether another fixed step is due this frame, and
    // consuming one.
    static bool FixedStepDue();
    static void ConsumeFixedStep();

    static constexpr float FIXED_DELTA_TIME = 0.02f;
    static constexpr float MAXIMUM_DELTA_TIME = 1.0f / 3.0f;
};

}  // namespace Engine::Time
