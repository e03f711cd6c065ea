#pragma once
#include "engine/async/Task.h"

#include <cstdint>

namespace Utils {

// Waits on real time since start-up, frame by frame on the main thread, unaffected by the time
// scale: the wait ends on the first frame at which the deadline has been reached, and advances only
// while frames run. Main thread only.
class AsyncDelay final {
public:
    // Completes at once for seconds <= 0.
    static Engine::Async::Task<void> Seconds(float seconds);
    static Engine::Async::Task<void> Milliseconds(std::int32_t milliseconds);
};

}  // namespace Utils
