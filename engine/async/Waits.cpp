/*
 * Both waits fix a deadline at the start and compare a clock with it once per frame, so they end
 * at or after the requested time.
 */
#include "engine/async/Waits.h"

#include "engine/time/Time.h"

namespace Engine::Async {

Task<void> WaitRealtime(float seconds) {
    if (seconds <= 0.0f) {
        co_return;
    }
    // Held in double, as a float loses fine steps when uptime grows.
    const double deadline = Time::Time::RealtimeSinceStartupAsDouble() + seconds;
    while (Time::Time::RealtimeSinceStartupAsDouble() < deadline) {
        co_await NextFrame();
    }
}

Task<void> WaitGameTime(float seconds) {
    if (seconds <= 0.0f) {
        co_return;
    }
    const float deadline = Time::Time::GameTime() + seconds;
    while (Time::Time::GameTime() < deadline) {
        co_await NextFrame();
    }
}

}  // namespace Engine::Async
