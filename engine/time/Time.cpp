/*
 * Turns clock readings into frame deltas, scaled game time and fixed steps, all kept in one State
 * held by the current Runtime. BeginFrame advances game time once per call. FixedStepDue then
 * stays true until enough ConsumeFixedStep calls bring fixed time within one step of it.
 */
#include "engine/time/Time.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace Engine::Time {
namespace {

struct State {
    std::shared_ptr<IClock> clock = std::make_shared<SteadyClock>();
    // Members initialise in declaration order, so clock must stay above startup.
    double startup = clock->Now();
    double lastFrameReal = 0.0;
    double gameTime = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    std::int64_t frameCount = 0;
};

State& Current() {
    return Engine::Runtime::Current().Get<State>();
}

}  // namespace

void Time::SetClock(std::shared_ptr<IClock> clock) {
    State& state = Current();
    // Resets scale, counters and accumulated time too; startup is then read again because State{}
    // took it from a SteadyClock. The clock must not be null.
    state = State{};
    state.clock = std::move(clock);
    state.startup = state.clock->Now();
}

const IClock& Time::Clock() {
    return *Current().clock;
}

double Time::RealtimeSinceStartupAsDouble() {
    const State& state = Current();
    return state.clock->Now() - state.startup;
}

float Time::RealtimeSinceStartup() {
    return static_cast<float>(RealtimeSinceStartupAsDouble());
}

float Time::GameTime() {
    return static_cast<float>(Current().gameTime);
}
float Time::DeltaTime() {
    return Current().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return Current().unscaledDeltaTime;
}
float Time::TimeScale() {
    return Current().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so game time never runs backwards.
    Current().timeScale = std::max(0.0f, scale);
}
std::int64_t Time::FrameCount() {
    return Current().frameCount;
}

void Time::BeginFrame() {
    State& state = Current();
    const double now = RealtimeSinceStartupAsDouble();
    // The first frame measures from start-up.
    const double unscaled =
        std::clamp(now - state.lastFrameReal, 0.0, static_cast<double>(MAXIMUM_DELTA_TIME));
    // Keeps the unclamped reading, so time cut off by the cap is dropped, not carried into the
    // next frame.
    state.lastFrameReal = now;
    state.unscaledDeltaTime = static_cast<float>(unscaled);
    // At scale 0.5, 0.02 real seconds give 0.01; at 0 only the unscaled delta moves.
    state.deltaTime = static_cast<float>(unscaled * state.timeScale);
    state.gameTime += unscaled * state.timeScale;
    ++state.frameCount;
}

bool Time::FixedStepDue() {
    const State& state = Current();
    // The tolerance keeps rounding in the two sums from delaying a step that is exactly due.
    return state.fixedTime + FIXED_DELTA_TIME <= state.gameTime + 1e-9;
}

void Time::ConsumeFixedStep() {
    Current().fixedTime += FIXED_DELTA_TIME;
}

}  // namespace Engine::Time
