#pragma once
#include "engine/core/Math.h"

namespace Events {

// Part of the event vocabulary; not published at present.
struct PlayerMovedEvent {
    Engine::Vector2 Position;
};

}  // namespace Events
