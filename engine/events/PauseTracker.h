#pragma once
#include "engine/events/EventSource.h"

#include <optional>

namespace Engine::Events {

// Follows an event source for the application's pause: the window minimised or the platform sending
// the program to the background pauses it; the window restored or the program back in the foreground
// resumes it. The frame loop reads the change once per frame. Main thread only; must not outlive its
// source.
class PauseTracker final {
public:
    explicit PauseTracker(IEventSource& source);
    ~PauseTracker();
    PauseTracker(const PauseTracker&) = delete;
    PauseTracker& operator=(const PauseTracker&) = delete;

    // The pause state when it differs from the one last taken, else empty: a pause undone before
    // anyone asked is no change.
    std::optional<bool> TakeChange();
    bool IsPaused() const { return paused; }

private:
    IEventSource& source;
    IEventSource::ListenerId listenerId = 0;
    bool paused = false;
    bool taken = false;  // the state last handed out
};

}  // namespace Engine::Events
