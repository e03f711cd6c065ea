/*
 * Maps each opcode the client handles to the processor that decodes and applies its messages. The
 * constructor fills the map once and GetProcessor only reads it, so a processor and the record it
 * reuses between messages last as long as the factory. An opcode without an entry here yields
 * null, which MatchEventHandler reports as unknown.
 */
#include "game/match/MatchEvents/MatchEventProcessorFactory.h"

#include "game/match/MatchEvents/Processors/DeltaUpdateEventProcessor.h"
#include "game/match/MatchEvents/Processors/MatchEndedEventProcessor.h"
#include "game/match/MatchEvents/Processors/MatchStartedEventProcessor.h"
#include "game/match/MatchEvents/Processors/PlayerAttackedEventProcessor.h"
#include "game/match/MatchEvents/Processors/PlayerDiedEventProcessor.h"
#include "game/match/MatchEvents/Processors/PlayerJoinedEventProcessor.h"
#include "game/match/MatchEvents/Processors/PlayerLeftEventProcessor.h"
#include "game/match/MatchEvents/Processors/WorldSnapshotEventProcessor.h"
#include "game/match/Protocol/OpCodes.h"

namespace Network::MatchEvents {

MatchEventProcessorFactory::MatchEventProcessorFactory(
    const std::shared_ptr<Interfaces::INakamaService>& nakamaService,
    const std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider>& spawnManagerProvider,
    const std::shared_ptr<Services::IConfigService>& configService) {
    processors[OpCodes::DELTA_UPDATE] =
        std::make_unique<DeltaUpdateEventProcessor>(nakamaService, spawnManagerProvider, configService);
    processors[OpCodes::WORLD_SNAPSHOT] =
        std::make_unique<WorldSnapshotEventProcessor>(nakamaService, spawnManagerProvider, configService);
    // Without a configuration service, UseBinaryProtocol answers false, so the body is read as
    // JSON whatever the setting says. A processor that has to follow the setting needs
    // configService passed as above.
    processors[OpCodes::PLAYER_JOINED] =
        std::make_unique<PlayerJoinedEventProcessor>(nakamaService, spawnManagerProvider);
    processors[OpCodes::PLAYER_LEFT] =
        std::make_unique<PlayerLeftEventProcessor>(nakamaService, spawnManagerProvider);
    processors[OpCodes::PLAYER_ATTACKED] =
        std::make_unique<PlayerAttackedEventProcessor>(nakamaService, spawnManagerProvider);
    processors[OpCodes::PLAYER_DIED] =
        std::make_unique<PlayerDiedEventProcessor>(nakamaService, spawnManagerProvider);
    processors[OpCodes::MATCH_STARTED] =
        std::make_unique<MatchStartedEventProcessor>(nakamaService, spawnManagerProvider);
    processors[OpCodes::MATCH_ENDED] =
        std::make_unique<MatchEndedEventProcessor>(nakamaService, spawnManagerProvider);
}

// Uses find because operator[] would insert an empty entry for every unknown opcode. The map keeps
// ownership: callers must not delete the pointer or hold it beyond the factory's life.
IMatchEventProcessor* MatchEventProcessorFactory::GetProcessor(std::int64_t opCode) const {
    const auto it = processors.find(opCode);
    return it != processors.end() ? it->second.get() : nullptr;
}

}  // namespace Network::MatchEvents
