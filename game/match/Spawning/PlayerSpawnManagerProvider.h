#pragma once
#include "engine/scene/Ref.h"
#include "game/match/interfaces/IPlayerSpawnManagerProvider.h"

#include <cstdint>

namespace Network {
class PlayerSpawnManager;
}

namespace Services {

// Finds the spawn manager of the active scene and caches it until the active scene changes or the
// manager is destroyed. A scene without one costs a search and a console warning on every call.
// Main thread only.
class PlayerSpawnManagerProvider final : public Interfaces::IPlayerSpawnManagerProvider {
public:
    Network::PlayerSpawnManager* Get() override;
    bool IsAvailable() override { return Get() != nullptr; }

private:
    Engine::Scene::Ref<Network::PlayerSpawnManager> cachedInstance;
    std::int32_t lastSceneHash = 0;
};

}  // namespace Services
