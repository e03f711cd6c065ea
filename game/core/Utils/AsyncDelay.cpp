/*
 * Waits by checking a real-time deadline once per frame, so a delay ends on the first frame at or
 * after it.
 */
#include "game/core/Utils/AsyncDelay.h"

#include "engine/async/Waits.h"
#include "engine/time/Time.h"

namespace Utils {

Engine::Async::Task<void> AsyncDelay::Seconds(float seconds) {
    // Zero or negative delays finish without yielding a frame.
    if (seconds <= 0.0f) {
        co_return;
    }
    const float deadline = Engine::Time::Time::RealtimeSinceStartup() + seconds;
    while (Engine::Time::Time::RealtimeSinceStartup() < deadline) {
        co_await Engine::Async::NextFrame();
    }
}

Engine::Async::Task<void> AsyncDelay::Milliseconds(std::int32_t milliseconds) {
    // Divides as float to keep fractions: 1500 becomes 1.5 seconds.
    return Seconds(static_cast<float>(milliseconds) / 1000.0f);
}

}  // namespace Utils
