/*
 * Binds the match-started message to the shared event base: the constructor passes on the two
 * services, and ProcessEvent is the one step this class supplies itself.
 */
#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/Protocol/MatchEvents/MatchStartedData.h"

namespace Network::MatchEvents {

// MATCH_STARTED: written to the console only.
class MatchStartedEventProcessor final : public BaseMatchEventProcessor<MatchStartedData> {
public:
    MatchStartedEventProcessor(std::shared_ptr<Interfaces::INakamaService> nakamaService,
                               std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider);

protected:
    void ProcessEvent(const MatchStartedData& eventData) override;
};

}  // namespace Network::MatchEvents
