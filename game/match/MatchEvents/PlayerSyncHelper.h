#pragma once
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "game/characters/interfaces/IRemotePlayerController.h"
#include "game/match/interfaces/IPlayerSpawnManagerProvider.h"

#include <memory>
#include <string>
#include <string_view>

namespace Network {

// The get-or-spawn logic of remote players that the two position processors share. Log lines go
// through the logger facade. Main thread only.
class PlayerSyncHelper final {
public:
    static constexpr const char* TAG = "PlayerSyncHelper";

    // Throws std::invalid_argument naming "spawnManagerProvider" when it is null.
    explicit PlayerSyncHelper(std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider);

    // The remote controller of the player with that id, spawning the player when it has no object;
    // null when the id is empty, there is no spawn manager, or the object has no remote controller.
    Interfaces::IRemotePlayerController* GetOrSpawnRemotePlayer(std::string_view userId,
                                                                Engine::Vector2 position);
    // The remote controller of a player object; null for none.
    static Interfaces::IRemotePlayerController* GetRemotePlayerController(Engine::Scene::GameObject* player);
    // Places a player object that has no remote controller straight at the position, with a warning.
    void UpdatePositionFallback(Engine::Scene::GameObject* player, Engine::Vector2 position,
                                std::string_view userId);

private:
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider;
};

}  // namespace Network
