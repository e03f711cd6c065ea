/*
 * Reports the end of a match on the console; the spawn manager and the players' objects are left
 * untouched.
 */
#include "game/match/MatchEvents/Processors/MatchEndedEventProcessor.h"

#include "engine/core/Console.h"

namespace Network::MatchEvents {

MatchEndedEventProcessor::MatchEndedEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider)
    : BaseMatchEventProcessor("MatchEndedEventProcessor", "MatchEndedData", std::move(nakamaService),
                              std::move(spawnManagerProvider)) {}

void MatchEndedEventProcessor::ProcessEvent(const MatchEndedData& eventData) {
    // The id is optional, so a message without one still gives a line, with nothing after the
    // colon.
    Engine::Console::Log("[MatchEndedEventProcessor] Матч завершился: " +
                         eventData.match_id.value_or(std::string()));
}

}  // namespace Network::MatchEvents
