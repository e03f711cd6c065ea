/*
 * Brings the spawned players in line with a full snapshot in two passes. The first walks the
 * listed players, syncing those that have an object and spawning the others, and collects the
 * accepted ids in seenIds. The second compares the spawned ids with that list and despawns the
 * remote players it lacks. The order matters: the list must be complete and sorted before the
 * second pass searches it.
 */
#include "game/match/MatchEvents/Processors/WorldSnapshotEventProcessor.h"

#include "game/characters/interfaces/WeaponTypes.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/match/Protocol/Binary/BinaryProtocol.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/match/Spawning/PositionText.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Network::MatchEvents {

using Logging::Logger;

// The provider is copied into the base because syncHelper still needs the parameter afterwards.
WorldSnapshotEventProcessor::WorldSnapshotEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider,
    std::shared_ptr<Services::IConfigService> configService)
    : BaseMatchEventProcessor("WorldSnapshotEventProcessor", "WorldSnapshotData", std::move(nakamaService),
                              spawnManagerProvider, std::move(configService)),
      syncHelper(spawnManagerProvider) {}

// The binary form carries no tick, match id or weapon: the parser sets tick to 0, clears the match
// id and gives each player weapon type 1.
bool WorldSnapshotEventProcessor::DeserializeBinaryInto(std::span<const std::uint8_t> data,
                                                        Data::WorldSnapshotData& into) {
    return Binary::BinaryProtocol::ParseWorldSnapshotInto(data, into);
}

void WorldSnapshotEventProcessor::ProcessEvent(const Data::WorldSnapshotData& eventData) {
    // A missing list must stop here: treated as an empty one, it would despawn every remote player
    // below.
    if (!eventData.players) {
        Logger::Error("Получены невалидные данные", TAG);
        return;
    }
    PlayerSpawnManager* spawnManager = PlayerSpawnManagerProvider->Get();
    if (spawnManager == nullptr) {
        Logger::Warning("PlayerSpawnManager недоступен", TAG);
        return;
    }
    const bool debugLogs = NetworkDebugLogs();

    // Views of the ids in eventData, which outlives this call.
    seenIds.clear();
    for (const Data::PlayerSnapshotData& entry : *eventData.players) {
        if (!entry.user_id || entry.user_id->Empty()) {
            Logger::Warning("player_id пустой, пропускаем", TAG);
            continue;
        }
        const std::string_view userId = *entry.user_id;
        // A non-finite coordinate would reach the transform and the physics body.
        if (!ProcessorSupport::IsFinitePosition(entry.position)) {
            Logger::Error(Utils::Format("Невалидная позиция для {0}: ({1}, {2})", userId, entry.position.x,
                                        entry.position.y),
                          TAG);
            continue;
        }
        // Recorded only after both checks, so a remote player with a NaN coordinate in this
        // snapshot loses its object in the second pass.
        seenIds.push_back(userId);

        // Only a player that already has an object gets its health and flags synced; one spawned
        // below receives just its position from this snapshot.
        if (Engine::Scene::GameObject* player = spawnManager->GetPlayerById(userId)) {
            SyncExistingPlayer(*player, entry, userId);
        } else if (IsLocalPlayer(userId)) {
            spawnManager->SpawnLocalPlayerAt(entry.position);
            if (debugLogs) {
                Logger::Debug(Utils::Format("Локальный игрок заспавнен в {0}", PositionText(entry.position)),
                              TAG);
            }
        } else if (syncHelper.GetOrSpawnRemotePlayer(userId, entry.position) != nullptr && debugLogs) {
            Logger::Debug(
                Utils::Format("Удалённый игрок {0} заспавнен в {1}", userId, PositionText(entry.position)),
                TAG);
        }
    }

    // An entry skipped above counts as absent.
    std::sort(seenIds.begin(), seenIds.end());
    // Taken after the first pass, so it can include players spawned just now; their ids are in
    // seenIds, which keeps them. The ids are held in this class's own strings, so despawning
    // inside the loop does not disturb the iteration.
    spawnManager->GetAllSpawnedPlayerIds(spawnedIds);
    for (const std::string& playerId : spawnedIds) {
        // With a and c seen and a, b and c spawned, only b is despawned. A present but empty
        // player list removes every remote player.
        if (!IsLocalPlayer(playerId) &&
            !std::binary_search(seenIds.begin(), seenIds.end(), std::string_view(playerId))) {
            spawnManager->DespawnPlayer(playerId);
            if (debugLogs) {
                Logger::Debug("Игрок " + playerId + " деспавнен (отсутствует в снапшоте)", TAG);
            }
        }
    }

    if (debugLogs) {
        // The count is the message's own field, so entries skipped above are included in it.
        Logger::Debug(Utils::Format("Синхронизировано состояние игры: {0} игроков (tick={1})",
                                    eventData.player_count, eventData.tick),
                      TAG);
    }
}

// Handles a listed player that already has an object; the caller has checked the id and the
// position.
void WorldSnapshotEventProcessor::SyncExistingPlayer(Engine::Scene::GameObject& player,
                                                     const Data::PlayerSnapshotData& entry,
                                                     std::string_view userId) {
    // The snapshot's position is deliberately not applied to the local player, whose server
    // updates reach its controller through the delta messages.
    if (IsLocalPlayer(userId)) {
        if (NetworkDebugLogs()) {
            Logger::Debug(Utils::Format("Локальный игрок: health={0}", entry.health), TAG);
        }
        return;
    }
    // With a controller the full state is handed over; without one only the position can be
    // applied.
    if (Interfaces::IRemotePlayerController* remote = PlayerSyncHelper::GetRemotePlayerController(&player)) {
        remote->SyncState(entry.position, entry.health,
                          static_cast<Common::Items::WeaponTypes>(entry.weapon_type), entry.is_running,
                          entry.is_attacking, entry.is_using, entry.is_working);
    } else {
        syncHelper.UpdatePositionFallback(&player, entry.position, userId);
    }
}

}  // namespace Network::MatchEvents
