/*
 * Reports a player's attack on the console; the attacker's object is not looked up and no state
 * changes.
 */
#include "game/match/MatchEvents/Processors/PlayerAttackedEventProcessor.h"

#include "engine/core/Console.h"

namespace Network::MatchEvents {

PlayerAttackedEventProcessor::PlayerAttackedEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider)
    : BaseMatchEventProcessor("PlayerAttackedEventProcessor", "PlayerAttackedData", std::move(nakamaService),
                              std::move(spawnManagerProvider)) {}

void PlayerAttackedEventProcessor::ProcessEvent(const PlayerAttackedData& eventData) {
    // A message without a user id is still logged, with a gap where the id would stand.
    Engine::Console::Log("[PlayerAttackedEventProcessor] Игрок " + eventData.user_id.value_or(std::string()) +
                         " атаковал");
}

}  // namespace Network::MatchEvents
