#pragma once
#include "engine/net/NakamaSocket.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Services/IConfigService.h"
#include "game/match/interfaces/IMatchEventHandler.h"
#include "game/match/interfaces/IPlayerSpawnManagerProvider.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Di {
class Container;
}

namespace Network {

namespace MatchEvents {
class MatchEventProcessorFactory;
}

// The receive path of a match. On the socket's thread it only copies each match-state message's
// match id, opcode and body into a work item for the main-thread dispatcher; on the main thread the
// processor of the opcode decodes and applies it, in arrival order. PrepareForJoin subscribes and keeps
// the joined match's messages until Initialize, which subscribes when nothing has (replacing an
// earlier subscription, so a message is never handed over twice). Only messages of the match being
// joined are processed. Dispose unsubscribes; messages already queued are still processed, except
// those kept for a join that never completed. Console lines go straight to the engine console.
class MatchEventHandler final : public Interfaces::IMatchEventHandler {
public:
    MatchEventHandler();
    ~MatchEventHandler() override;
    MatchEventHandler(const MatchEventHandler&) = delete;
    MatchEventHandler& operator=(const MatchEventHandler&) = delete;

    // Field injection: each service the container has a binding for.
    void Inject(Engine::Di::Container& container);

    void PrepareForJoin(std::string matchId) override;
    void Initialize() override;
    void Dispose() override;

private:
    // What the queued work items reach: they hold it weakly, so items left in the queue after the
    // handler is gone do nothing. Main thread only, except for the copy of the weak reference.
    struct Message {
        std::string matchId;
        std::int64_t opCode = 0;
        std::vector<std::uint8_t> body;
    };
    enum class Phase {
        Processing,  // messages are processed as they come
        Keeping,     // a join is on its way: messages are kept for it
        Dropping,    // the join was given up: what is still queued for it is dropped
    };
    struct Core {
        std::shared_ptr<MatchEvents::MatchEventProcessorFactory> processorFactory;
        std::weak_ptr<Engine::Net::NakamaSocket> socket;
        std::uint64_t socketSubscription = 0;
        Phase phase = Phase::Processing;
        std::string matchId;  // the match whose messages are taken; empty: every match
        std::vector<Message> kept;
        std::string lastForeignMatchId;  // reported once, not at every message
    };

    static void SubscribeTo(const std::shared_ptr<Core>& core,
                            const std::shared_ptr<Engine::Net::NakamaSocket>& socket);
    static void Unsubscribe(Core& core);
    void Subscribe();
    void RemoveSocketReadyCallback();
    static void Dispatch(const std::weak_ptr<Core>& core, Message message);
    static void Process(Core& core, const Message& message);

    std::shared_ptr<Interfaces::INakamaService> nakamaService;
    std::shared_ptr<Services::IEventBus> eventBus;  // injected, not used
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> playerSpawnManagerProvider;
    std::shared_ptr<Services::IConfigService> configService;

    std::shared_ptr<Core> core;
    std::optional<Interfaces::INakamaService::SocketReadySubscription> socketReadyCallback;
};

}  // namespace Network
