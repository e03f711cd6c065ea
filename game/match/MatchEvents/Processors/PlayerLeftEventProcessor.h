#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/Protocol/MatchEvents/PlayerLeftData.h"

namespace Network::MatchEvents {

// PLAYER_LEFT: destroys the object of the player that left, whoever it is, the local player included.
class PlayerLeftEventProcessor final : public BaseMatchEventProcessor<PlayerLeftData> {
public:
    PlayerLeftEventProcessor(std::shared_ptr<Interfaces::INakamaService> nakamaService,
                             std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider);

protected:
    void ProcessEvent(const PlayerLeftData& eventData) override;
};

}  // namespace Network::MatchEvents
