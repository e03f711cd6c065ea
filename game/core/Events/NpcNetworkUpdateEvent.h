#pragma once
#include "engine/core/Math.h"
#include "game/characters/interfaces/AnimationTypes.h"

namespace Events {

// Part of the event vocabulary; not published at present.
struct NpcNetworkUpdateEvent {
    Engine::Vector2 Position;
    Engine::Vector2 Direction;
    Common::Animation::AnimationTypes Animation = Common::Animation::AnimationTypes::Idling;
};

}  // namespace Events
