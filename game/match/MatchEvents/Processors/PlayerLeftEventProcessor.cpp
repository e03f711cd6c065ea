/*
 * Removes a player's object when the player leaves the match, then reports it on the console. The
 * id is not compared with the local player's, so both kinds take the same path.
 */
#include "game/match/MatchEvents/Processors/PlayerLeftEventProcessor.h"

#include "engine/core/Console.h"
#include "game/match/Spawning/PlayerSpawnManager.h"

namespace Network::MatchEvents {

PlayerLeftEventProcessor::PlayerLeftEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider)
    : BaseMatchEventProcessor("PlayerLeftEventProcessor", "PlayerLeftData", std::move(nakamaService),
                              std::move(spawnManagerProvider)) {}

void PlayerLeftEventProcessor::ProcessEvent(const PlayerLeftData& eventData) {
    const std::string userId = eventData.user_id.value_or(std::string());
    // Without a provider or a manager there is nothing to despawn from, but the departure is still
    // logged below.
    if (PlayerSpawnManager* spawnManager =
            PlayerSpawnManagerProvider ? PlayerSpawnManagerProvider->Get() : nullptr) {
        spawnManager->DespawnPlayer(userId);
    }
    Engine::Console::Log("[PlayerLeftEventProcessor] Игрок " + userId + " покинул матч");
}

}  // namespace Network::MatchEvents
