/*
 * Binds the match-ended message to the shared event base: the constructor passes on the two
 * services, and ProcessEvent is the one step this class supplies itself.
 */
#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/Protocol/MatchEvents/MatchEndedData.h"

namespace Network::MatchEvents {

// MATCH_ENDED: written to the console only.
class MatchEndedEventProcessor final : public BaseMatchEventProcessor<MatchEndedData> {
public:
    MatchEndedEventProcessor(std::shared_ptr<Interfaces::INakamaService> nakamaService,
                             std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider);

protected:
    void ProcessEvent(const MatchEndedData& eventData) override;
};

}  // namespace Network::MatchEvents
