/*
 * Reduces window and application events to one paused flag and reports only net changes. The
 * listener captures this, so the object stays uncopied and unregisters itself on destruction.
 */
#include "engine/events/PauseTracker.h"

namespace Engine::Events {

PauseTracker::PauseTracker(IEventSource& eventSource) : source(eventSource) {
    listenerId = source.AddEventListener([this](const Event& event) {
        switch (event.type) {
            case EventType::WindowMinimized:
            case EventType::AppWillEnterBackground:
                paused = true;
                break;
            case EventType::WindowRestored:
            case EventType::AppDidEnterForeground:
                paused = false;
                break;
            default:
                break;
        }
    });
}

PauseTracker::~PauseTracker() {
    source.RemoveEventListener(listenerId);
}

std::optional<bool> PauseTracker::TakeChange() {
    // Minimising and restoring between two calls leaves both flags false, so the result is empty.
    if (paused == taken) {
        return std::nullopt;
    }
    taken = paused;
    return paused;
}

}  // namespace Engine::Events
