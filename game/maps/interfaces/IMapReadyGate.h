#pragma once
#include "engine/async/Task.h"

#include <cstddef>
#include <functional>

namespace Interfaces {

// A process-wide flag with a notification: map scenes close it as they wake and open it once their map
// is ready. Handlers may be added and removed from any thread; Reset and MarkReady are main thread.
class IMapReadyGate {
public:
    using ReadyHandler = std::function<void()>;
    using HandlerId = std::size_t;

    virtual ~IMapReadyGate() = default;

    virtual bool IsReady() const = 0;
    // Adds a handler to OnReady; the id removes it again.
    virtual HandlerId AddOnReady(ReadyHandler handler) = 0;
    virtual void RemoveOnReady(HandlerId id) = 0;
    virtual void Reset() = 0;
    virtual void MarkReady() = 0;
    virtual Engine::Async::Task<void> WaitUntilReadyAsync() = 0;
};

}  // namespace Interfaces
