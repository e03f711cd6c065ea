/*
 * Reports the start of a match on the console; no player is spawned or changed in response.
 */
#include "game/match/MatchEvents/Processors/MatchStartedEventProcessor.h"

#include "engine/core/Console.h"

namespace Network::MatchEvents {

MatchStartedEventProcessor::MatchStartedEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider)
    : BaseMatchEventProcessor("MatchStartedEventProcessor", "MatchStartedData", std::move(nakamaService),
                              std::move(spawnManagerProvider)) {}

void MatchStartedEventProcessor::ProcessEvent(const MatchStartedData& eventData) {
    // The id is optional, so a message without one still gives a line, with nothing after the
    // colon.
    Engine::Console::Log("[MatchStartedEventProcessor] Матч начался: " +
                         eventData.match_id.value_or(std::string()));
}

}  // namespace Network::MatchEvents
