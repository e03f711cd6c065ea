#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

#include <string>

namespace Events {

// A map scene instantiated its map. LocationType is "shelter", "raid" or "raid_offline".
struct MapLoadedEvent {
    Engine::Scene::Ref<Engine::Scene::GameObject> MapRoot;
    std::string LocationSlug;
    std::string LocationType;
};

}  // namespace Events
