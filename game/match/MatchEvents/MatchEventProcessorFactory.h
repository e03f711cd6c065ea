#pragma once
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Services/IConfigService.h"
#include "game/match/MatchEvents/IMatchEventProcessor.h"
#include "game/match/interfaces/IPlayerSpawnManagerProvider.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Network::MatchEvents {

// One processor per received opcode, made when the factory is made. The two position processors get
// the configuration service (and so may decode binary bodies); the others always decode JSON.
// Main thread only.
class MatchEventProcessorFactory final {
public:
    // Throws std::invalid_argument when spawnManagerProvider is null.
    MatchEventProcessorFactory(
        const std::shared_ptr<Interfaces::INakamaService>& nakamaService,
        const std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider>& spawnManagerProvider,
        const std::shared_ptr<Services::IConfigService>& configService);

    // The processor of the opcode, or null.
    IMatchEventProcessor* GetProcessor(std::int64_t opCode) const;

private:
    std::map<std::int64_t, std::unique_ptr<IMatchEventProcessor>> processors;
};

}  // namespace Network::MatchEvents
