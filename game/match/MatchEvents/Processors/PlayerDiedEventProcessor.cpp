/*
 * Reports a player's death on the console; the object is neither looked up nor despawned here.
 */
#include "game/match/MatchEvents/Processors/PlayerDiedEventProcessor.h"

#include "engine/core/Console.h"

namespace Network::MatchEvents {

PlayerDiedEventProcessor::PlayerDiedEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider)
    : BaseMatchEventProcessor("PlayerDiedEventProcessor", "PlayerDiedData", std::move(nakamaService),
                              std::move(spawnManagerProvider)) {}

void PlayerDiedEventProcessor::ProcessEvent(const PlayerDiedData& eventData) {
    // A message without a user id is still logged, with a gap where the id would stand.
    Engine::Console::Log("[PlayerDiedEventProcessor] Игрок " + eventData.user_id.value_or(std::string()) +
                         " умер");
}

}  // namespace Network::MatchEvents
