#pragma once
#include "engine/time/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Characters {

// The delayed calls of one character, on a game clock it is given (the clock must outlive it). Tick,
// called by the owner once per frame, runs every call whose time has come, in the order they were
// started; a call started during Tick waits for a later Tick, so even a delay of 0 (or less) ends at
// the next step and never inside the call that started it. Dropping the owner drops its calls.
// Main thread only.
class DelayedCalls final {
public:
    explicit DelayedCalls(const Engine::Time::IClock& gameClock) : clock(&gameClock) {}

    void Start(float gameSeconds, std::function<void()> call);
    void Tick();
    void Clear() { pending.clear(); }
    std::size_t Pending() const { return pending.size(); }

private:
    struct Entry {
        double due = 0.0;
        std::uint64_t startedAt = 0;
        std::function<void()> call;
    };
    const Engine::Time::IClock* clock;
    std::vector<Entry> pending;
    std::uint64_t tick = 0;
};

}  // namespace Characters
