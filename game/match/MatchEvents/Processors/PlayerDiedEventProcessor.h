/*
 * Binds the player-died message to the shared event base: the constructor passes on the two
 * services, and ProcessEvent is the one step this class supplies itself.
 */
#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/Protocol/MatchEvents/PlayerDiedData.h"

namespace Network::MatchEvents {

// PLAYER_DIED: written to the console only.
class PlayerDiedEventProcessor final : public BaseMatchEventProcessor<PlayerDiedData> {
public:
    PlayerDiedEventProcessor(std::shared_ptr<Interfaces::INakamaService> nakamaService,
                             std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider);

protected:
    void ProcessEvent(const PlayerDiedData& eventData) override;
};

}  // namespace Network::MatchEvents
