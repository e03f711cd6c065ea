#pragma once
#include "game/match/MatchEvents/BaseMatchEventProcessor.h"
#include "game/match/MatchEvents/PlayerSyncHelper.h"
#include "game/match/Protocol/Data/WorldSnapshotData.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Scene {
class GameObject;
}

namespace Network::MatchEvents {

// WORLD_SNAPSHOT: reconciles the whole set of players. Spawns every listed player that has no object
// (the local one included), corrects the remote ones, and despawns every remote player the snapshot
// no longer lists. Never moves or despawns the local player.
class WorldSnapshotEventProcessor final : public BaseMatchEventProcessor<Data::WorldSnapshotData> {
public:
    static constexpr const char* TAG = "WorldSnapshotEventProcessor";

    WorldSnapshotEventProcessor(std::shared_ptr<Interfaces::INakamaService> nakamaService,
                                std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider,
                                std::shared_ptr<Services::IConfigService> configService);

protected:
    bool DeserializeBinaryInto(std::span<const std::uint8_t> data, Data::WorldSnapshotData& into) override;
    void ProcessEvent(const Data::WorldSnapshotData& eventData) override;

private:
    void SyncExistingPlayer(Engine::Scene::GameObject& player, const Data::PlayerSnapshotData& entry,
                            std::string_view userId);

    PlayerSyncHelper syncHelper;
    // The ids of the snapshot being processed and of the players spawned before it; kept to reuse
    // their storage.
    std::vector<std::string_view> seenIds;
    std::vector<std::string> spawnedIds;
};

}  // namespace Network::MatchEvents
