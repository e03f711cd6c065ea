#pragma once
#include "engine/core/Math.h"

#include <string>

namespace Events {

// Part of the event vocabulary; not published at present. Timestamp in seconds.
struct PlayerMovementEvent {
    std::string PlayerId;
    Engine::Vector2 Position;
    Engine::Vector2 Movement;
    bool IsRunning = false;
    float Timestamp = 0.0f;
};

}  // namespace Events
