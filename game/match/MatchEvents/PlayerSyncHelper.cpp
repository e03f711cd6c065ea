/*
 * Finds a remote player's controller by user id and spawns the player first when the id has no
 * object yet. The static lookup turns an object into its controller, and the fallback moves an
 * object directly when that lookup gave null.
 */
#include "game/match/MatchEvents/PlayerSyncHelper.h"

#include "game/core/Logging/Logger.h"
#include "game/match/Spawning/PlayerSpawnManager.h"

#include <stdexcept>
#include <utility>

namespace Network {

using Logging::Logger;

PlayerSyncHelper::PlayerSyncHelper(std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> provider)
    : spawnManagerProvider(std::move(provider)) {
    // Tests the member, since the parameter has already been moved from.
    if (!spawnManagerProvider) {
        throw std::invalid_argument("spawnManagerProvider");
    }
}

Interfaces::IRemotePlayerController* PlayerSyncHelper::GetOrSpawnRemotePlayer(std::string_view userId,
                                                                              Engine::Vector2 position) {
    if (userId.empty()) {
        Logger::Warning("userId пустой", TAG);
        return nullptr;
    }
    PlayerSpawnManager* spawnManager = spawnManagerProvider->Get();
    if (spawnManager == nullptr) {
        Logger::Warning("PlayerSpawnManager недоступен", TAG);
        return nullptr;
    }
    // An existing player is not moved here: position serves only as the spawn point, and applying
    // it is left to the caller.
    if (Engine::Scene::GameObject* existing = spawnManager->GetPlayerById(userId)) {
        return GetRemotePlayerController(existing);
    }
    spawnManager->SpawnRemotePlayer(std::string(userId), position);
    // Success is judged by a second lookup under the same id. A spawned object without a remote
    // controller also gives null, but without the error line.
    if (Engine::Scene::GameObject* spawned = spawnManager->GetPlayerById(userId)) {
        return GetRemotePlayerController(spawned);
    }
    Logger::Error("Не удалось заспавнить игрока " + std::string(userId), TAG);
    return nullptr;
}

Interfaces::IRemotePlayerController* PlayerSyncHelper::GetRemotePlayerController(
    Engine::Scene::GameObject* player) {
    return player != nullptr ? player->GetComponent<Interfaces::IRemotePlayerController>() : nullptr;
}

void PlayerSyncHelper::UpdatePositionFallback(Engine::Scene::GameObject* player, Engine::Vector2 position,
                                              std::string_view userId) {
    if (player == nullptr) {
        return;
    }
    // The z coordinate is reset to 0, so (3.5, -2) becomes (3.5, -2, 0).
    player->transform().SetPosition(Engine::Vector3(position.x, position.y, 0.0f));
    Logger::Warning("RemotePlayerController не найден для игрока " + std::string(userId) +
                        ", используется fallback обновление позиции",
                    TAG);
}

}  // namespace Network
