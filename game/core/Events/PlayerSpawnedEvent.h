#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <string>

namespace Events {

// A player object was spawned at Position. Followers use PlayerTransform of a local player.
struct PlayerSpawnedEvent {
    std::string PlayerId;
    Engine::Vector2 Position;
    bool IsLocalPlayer = false;
    Engine::Scene::Ref<Engine::Scene::Transform> PlayerTransform;
};

}  // namespace Events
