#pragma once
#include "engine/async/Task.h"

#include <functional>
#include <string>

namespace Interfaces {

// Turns a request to enter a location into a scene change: looks the location up on the metaserver,
// runs its matchmaking when the location needs it, and loads the location's scene. Main thread only.
class IRaidLauncher {
public:
    // Receives short status texts for the player; may be empty.
    using StatusCallback = std::function<void(const std::string&)>;

    virtual ~IRaidLauncher() = default;

    // True when a scene load was requested; false after a failure, which has been logged and reported
    // through onStatus. A reply that cannot be parsed, or a match join that throws, fails the task.
    virtual Engine::Async::Task<bool> LaunchRaidAsync(std::string locationSlug, StatusCallback onStatus) = 0;
};

}  // namespace Interfaces
