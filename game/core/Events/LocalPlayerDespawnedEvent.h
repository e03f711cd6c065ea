#pragma once
#include <string>

namespace Events {

// The local player's object was removed.
struct LocalPlayerDespawnedEvent {
    std::string PlayerId;
};

}  // namespace Events
