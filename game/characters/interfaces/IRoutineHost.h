#pragma once
#include <functional>

namespace Interfaces {

// A character that runs delayed calls of its own: each waits in game time (scaled, paused with the
// game) and runs at the owner's next routine step after its time has come, never during the call
// that started it, so a delay of 0 ends at the next step. The calls die with the owner. Main thread.
class IRoutineHost {
public:
    virtual ~IRoutineHost() = default;
    virtual void StartDelayedCall(float gameSeconds, std::function<void()> call) = 0;
};

}  // namespace Interfaces
