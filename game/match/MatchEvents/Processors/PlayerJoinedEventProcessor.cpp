/*
 * Turns a join message into a spawned player. ProcessEvent first needs a spawn manager, an id and
 * a finite position, and returns without spawning when one is missing; then it picks the local or
 * the remote spawn by the id.
 */
#include "game/match/MatchEvents/Processors/PlayerJoinedEventProcessor.h"

#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/match/Spawning/PositionText.h"

namespace Network::MatchEvents {

using Logging::Logger;

PlayerJoinedEventProcessor::PlayerJoinedEventProcessor(
    std::shared_ptr<Interfaces::INakamaService> nakamaService,
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider)
    : BaseMatchEventProcessor("PlayerJoinedEventProcessor", "PlayerJoinedData", std::move(nakamaService),
                              std::move(spawnManagerProvider)) {}

void PlayerJoinedEventProcessor::ProcessEvent(const PlayerJoinedData& eventData) {
    // The provider itself may be null, as may the manager it gives; both cases end in the same
    // error.
    PlayerSpawnManager* spawnManager =
        PlayerSpawnManagerProvider ? PlayerSpawnManagerProvider->Get() : nullptr;
    if (spawnManager == nullptr) {
        Logger::Error("playerSpawnManager is null", TAG);
        return;
    }
    const std::string userId = eventData.user_id.value_or(std::string());
    // A message without an id names nobody: spawning it would make a player object keyed "".
    if (userId.empty()) {
        Logger::Warning("user_id пустой, пропускаем", TAG);
        return;
    }
    if (!ProcessorSupport::IsFinitePosition(eventData.position)) {
        Logger::Error(
            Utils::Format("Невалидная позиция для {0}: {1}", userId, PositionText(eventData.position)), TAG);
        return;
    }

    // A join for a local player that already has an object leaves that object where it is.
    if (!IsLocalPlayer(userId)) {
        spawnManager->SpawnRemotePlayer(userId, eventData.position);
    } else if (spawnManager->GetPlayerById(userId) == nullptr) {
        spawnManager->SpawnLocalPlayerAt(eventData.position);
    }
    // Also written when the local player was already there; a missing username leaves a gap in the
    // text.
    Logger::Info("Игрок " + eventData.username.value_or(std::string()) + " присоединился к матчу", TAG);
}

}  // namespace Network::MatchEvents
