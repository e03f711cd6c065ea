/*
 * Applies a delta update to the players in the scene. The body is decoded by the binary codec into
 * the event data, and ProcessEvent then walks the entries, dropping one by one those without an id
 * or with a non-finite position. The local player's entry goes to its own controller, while the
 * others go through the sync helper, which finds or spawns the remote object. A player missing
 * from the list is left alone, as a delta does not describe the whole match.
 */
#include "game/match/MatchEvents/Processors/DeltaUpdateEventProcessor.h"

#include "game/characters/interfaces/ILocalPlayerController.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/match/Protocol/Binary/BinaryProtocol.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/match/Spawning/PositionText.h"

namespace Network::MatchEvents {

using Logging::Logger;

// The provider is copied into the base, not moved, because syncHelper is built from the same
// parameter afterwards and a move would leave it null.
DeltaUpdateEventProcessor::DeltaUpdateEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider,
    std::shared_ptr<Services::IConfigService> configService)
    : BaseMatchEventProcessor("DeltaUpdateEventProcessor", "DeltaUpdateData", std::move(nakamaService),
                              spawnManagerProvider, std::move(configService)),
      syncHelper(spawnManagerProvider) {}

// False means that the protocol has no layout yet; a body that does not fit the layout makes the
// parser throw instead.
bool DeltaUpdateEventProcessor::DeserializeBinaryInto(std::span<const std::uint8_t> data,
                                                      Data::DeltaUpdateData& into) {
    return Binary::BinaryProtocol::ParseDeltaUpdateInto(data, into);
}

void DeltaUpdateEventProcessor::ProcessEvent(const Data::DeltaUpdateData& eventData) {
    // A binary update with a player count of 0 still has a list, an empty one, and passes this
    // check.
    if (!eventData.players) {
        Logger::Error("Получены невалидные данные:" + eventData.ToJson(), TAG);
        return;
    }
    PlayerSpawnManager* spawnManager = PlayerSpawnManagerProvider->Get();
    if (spawnManager == nullptr) {
        Logger::Warning("PlayerSpawnManager недоступен", TAG);
        return;
    }

    for (const Data::PlayerPositionUpdate& entry : *eventData.players) {
        if (!entry.user_id || entry.user_id->Empty()) {
            Logger::Warning("user_id пустой, пропускаем", TAG);
            continue;
        }
        const std::string_view userId = *entry.user_id;
        // A non-finite coordinate would reach the transform and the physics body.
        if (!ProcessorSupport::IsFinitePosition(entry.position)) {
            Logger::Error(
                Utils::Format("Невалидная позиция для {0}: {1}", userId, PositionText(entry.position)), TAG);
            continue;
        }

        // Tested before the remote path, which can spawn an object and would otherwise do so for
        // the local id.
        if (IsLocalPlayer(userId)) {
            Engine::Scene::GameObject* localPlayer = spawnManager->GetPlayerById(userId);
            if (localPlayer == nullptr) {
                Logger::Warning("Локальный игрок " + std::string(userId) + " не найден", TAG);
                continue;
            }
            if (auto* controller = localPlayer->GetComponent<Interfaces::ILocalPlayerController>()) {
                // The position is not set here: the whole entry, sequence number included, goes to
                // the controller.
                controller->OnServerUpdate(entry);
            } else {
                Logger::Warning("PlayerController не найден для локального игрока " + std::string(userId),
                                TAG);
            }
            // Also reached when the controller is missing, so the local player never gets the
            // remote handling below.
            continue;
        }

        if (Interfaces::IRemotePlayerController* remote =
                syncHelper.GetOrSpawnRemotePlayer(userId, entry.position)) {
            remote->OnPositionUpdate(entry);
        } else if (Engine::Scene::GameObject* player = spawnManager->GetPlayerById(userId)) {
            // Without a remote controller only the position is applied; the entry's velocity and
            // action flags are dropped.
            syncHelper.UpdatePositionFallback(player, entry.position, userId);
        }
    }

    if (NetworkDebugLogs()) {
        // Counts the entries received, the skipped ones included.
        Logger::Debug(Utils::Format("Обработано {0} обновлений", eventData.players->size()), TAG);
    }
}

}  // namespace Network::MatchEvents
