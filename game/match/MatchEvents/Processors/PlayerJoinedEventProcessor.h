#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/Protocol/MatchEvents/PlayerJoinedData.h"

namespace Network::MatchEvents {

// PLAYER_JOINED: spawns the player that joined (the local one only when it has no object yet).
class PlayerJoinedEventProcessor final : public BaseMatchEventProcessor<PlayerJoinedData> {
public:
    static constexpr const char* TAG = "PlayerJoinedEventProcessor";

    PlayerJoinedEventProcessor(std::shared_ptr<Interfaces::INakamaService> nakamaService,
                               std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider);

protected:
    void ProcessEvent(const PlayerJoinedData& eventData) override;
};

}  // namespace Network::MatchEvents
