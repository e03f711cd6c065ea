#pragma once
#include <chrono>

namespace Engine::Time {

// A source of monotonic seconds. The frame loop reads real time through one of these, so a test can
// drive minutes of waiting in a few milliseconds.
class IClock {
public:
    virtual ~IClock() = default;
    virtual double Now() const = 0;
};

class SteadyClock final : public IClock {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

// Stands still until told to move. Main thread only.
class ManualClock final : public IClock {
public:
    explicit ManualClock(double start = 0.0) : now(start) {}
    double Now() const override { return now; }
    void Advance(double seconds) { now += seconds; }
    void Set(double seconds) { now = seconds; }

private:
    double now;
};

}  // namespace Engine::Time
