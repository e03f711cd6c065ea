/*
 * Binds the player-attacked message to the shared event base: the constructor passes on the two
 * services, and ProcessEvent is the one step this class supplies itself.
 */
#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/Protocol/MatchEvents/PlayerAttackedData.h"

namespace Network::MatchEvents {

// PLAYER_ATTACKED: written to the console only.
class PlayerAttackedEventProcessor final : public BaseMatchEventProcessor<PlayerAttackedData> {
public:
    PlayerAttackedEventProcessor(
        std::shared_ptr<Interfaces::INakamaService> nakamaService,
        std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider);

protected:
    void ProcessEvent(const PlayerAttackedData& eventData) override;
};

}  // namespace Network::MatchEvents
