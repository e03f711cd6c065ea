#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/MatchEvents/PlayerSyncHelper.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"

namespace Network::MatchEvents {

// DELTA_UPDATE: hands the local player's entry to its controller's reconciliation and moves (spawning
// when needed) the remote players. Never spawns the local player.
class DeltaUpdateEventProcessor final : public BaseMatchEventProcessor<Data::DeltaUpdateData> {
public:
    static constexpr const char* TAG = "DeltaUpdateEventProcessor";

    DeltaUpdateEventProcessor(std::shared_ptr<Interfaces::INakamaService> nakamaService,
                              std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider,
                              std::shared_ptr<Services::IConfigService> configService);

protected:
    bool DeserializeBinaryInto(std::span<const std::uint8_t> data, Data::DeltaUpdateData& into) override;
    void ProcessEvent(const Data::DeltaUpdateData& eventData) override;

private:
    PlayerSyncHelper syncHelper;
};

}  // namespace Network::MatchEvents
