/*
 * Match-state messages travel from a socket callback through the main-thread dispatcher into
 * Dispatch, which filters them by match and lets the phase decide between keeping, dropping and
 * processing. The callback and the queued work items hold the shared Core weakly, so they do
 * nothing once it is gone. Inject has to run first, since PrepareForJoin and Initialize give up
 * without the Nakama service. A join calls PrepareForJoin, then Initialize, which replays the kept
 * messages, and finally Dispose.
 */
#include "game/match/MatchEvents/MatchEventHandler.h"

#include "engine/async/Task.h"
#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "game/core/Utils/Format.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/match/MatchEvents/MatchEventProcessorFactory.h"

#include <exception>
#include <utility>

namespace Network {

using Engine::Console;

MatchEventHandler::MatchEventHandler() : core(std::make_shared<Core>()) {}

MatchEventHandler::~MatchEventHandler() {
    Unsubscribe(*core);
    RemoveSocketReadyCallback();
}

void MatchEventHandler::Inject(Engine::Di::Container& container) {
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
    eventBus = container.TryResolve<Services::IEventBus>();
    playerSpawnManagerProvider = container.TryResolve<Interfaces::IPlayerSpawnManagerProvider>();
    configService = container.TryResolve<Services::IConfigService>();
}

void MatchEventHandler::PrepareForJoin(std::string matchId) {
    if (!nakamaService) {
        Console::Error("[MatchEventHandler] NakamaService недоступен");
        return;
    }
    // Match id, empty backlog and phase are in place before Subscribe, so a message from the new
    // subscription cannot meet the state of an earlier match.
    core->matchId = std::move(matchId);
    core->kept.clear();
    core->lastForeignMatchId.clear();
    core->phase = Phase::Keeping;
    Subscribe();
}

void MatchEventHandler::Initialize() {
    if (!nakamaService || !nakamaService->IsAuthenticated()) {
        Console::Error("[MatchEventHandler] NakamaService недоступен");
        return;
    }
    // Built before the phase changes: if the constructor throws, the phase, the subscription and
    // the kept messages stay as they were. Each start gets new processors, so records decoded
    // during an earlier start do not carry over.
    core->processorFactory = std::make_shared<MatchEvents::MatchEventProcessorFactory>(
        nakamaService, playerSpawnManagerProvider, configService);

    // Also taken after a join that was given up (Dropping) and on a restart while Processing. The
    // empty match id switches off the filter in Dispatch.
    if (core->phase != Phase::Keeping) {
        // Started without a join on its way: every match's messages, from now on.
        core->matchId.clear();
        core->kept.clear();
        core->phase = Phase::Processing;
        Subscribe();
        return;
    }
    // A live socket or a callback still waiting for one means PrepareForJoin's subscription
    // stands, and it is left alone.
    if (core->socket.expired() && !socketReadyCallback) {
        Subscribe();
    }
    // The backlog moves into a local vector, so a processor that re-enters the handler and clears
    // or refills core->kept cannot invalidate this loop. Process is called directly because these
    // messages passed the match filter when they were kept.
    core->phase = Phase::Processing;
    std::vector<Message> kept;
    kept.swap(core->kept);
    for (const Message& message : kept) {
        Process(*core, message);
    }
}

void MatchEventHandler::Subscribe() {
    // A second start without a stop replaces the earlier subscription.
    Unsubscribe(*core);
    RemoveSocketReadyCallback();
    if (const auto socket = nakamaService->SocketClient()) {
        SubscribeTo(core, socket);
        return;
    }
    // Weak references keep the callback, which the service stores, from prolonging the life of the
    // Core or of the service itself.
    const std::weak_ptr<Core> weakCore = core;
    const std::weak_ptr<Interfaces::INakamaService> weakService = nakamaService;
    socketReadyCallback = nakamaService->AddOnSocketReady([weakCore, weakService] {
        const auto alive = weakCore.lock();
        const auto service = weakService.lock();
        if (alive && service) {
            if (const auto socket = service->SocketClient()) {
                SubscribeTo(alive, socket);
            }
        }
    });
}

void MatchEventHandler::Dispose() {
    Unsubscribe(*core);
    RemoveSocketReadyCallback();
    if (core->phase == Phase::Keeping) {
        core->kept.clear();
        core->phase = Phase::Dropping;
    }
}

void MatchEventHandler::SubscribeTo(const std::shared_ptr<Core>& target,
                                    const std::shared_ptr<Engine::Net::NakamaSocket>& socket) {
    // The ready callback may run again with another socket; dropping the old subscription first
    // leaves one at a time.
    Unsubscribe(*target);
    const std::weak_ptr<Core> weakCore = target;
    // Socket thread: copy the opcode and the body into a work item and queue it; nothing else.
    target->socketSubscription =
        socket->OnMatchState().Add([weakCore](const Engine::Net::NakamaMatchState& state) {
            try {
                // The state is only borrowed for the duration of the callback, so the message owns
                // copies of the match id and body.
                Utils::MainThreadDispatcher::Enqueue(
                    [weakCore, message = Message{state.matchId, state.opCode, state.state}]() mutable {
                        Dispatch(weakCore, std::move(message));
                    });
            } catch (...) {
                Console::Error("[MatchEventHandler] Ошибка постановки события в очередь: " +
                               Engine::Async::DescribeException(std::current_exception()));
            }
        });
    target->socket = socket;
}

void MatchEventHandler::Unsubscribe(Core& target) {
    if (const auto socket = target.socket.lock()) {
        socket->OnMatchState().Remove(target.socketSubscription);
    }
    target.socket.reset();
    target.socketSubscription = 0;
}

void MatchEventHandler::RemoveSocketReadyCallback() {
    if (socketReadyCallback && nakamaService) {
        nakamaService->RemoveOnSocketReady(*socketReadyCallback);
    }
    socketReadyCallback.reset();
}

void MatchEventHandler::Dispatch(const std::weak_ptr<Core>& weakCore, Message message) {
    const auto alive = weakCore.lock();
    if (!alive) {
        return;
    }
    // An empty id on either side passes. While match A is joined, messages from B, B, C, B log
    // three warnings, because only the last foreign id is remembered.
    if (!alive->matchId.empty() && !message.matchId.empty() && message.matchId != alive->matchId) {
        // A match left earlier (or never left) may still be sending: its players are not in this one.
        if (message.matchId != alive->lastForeignMatchId) {
            alive->lastForeignMatchId = message.matchId;
            Console::Warning("[MatchEventHandler] Сообщения другого матча отброшены: " + message.matchId);
        }
        return;
    }
    switch (alive->phase) {
        case Phase::Keeping:
            alive->kept.push_back(std::move(message));
            return;
        case Phase::Dropping:
            return;
        case Phase::Processing:
            Process(*alive, message);
            return;
    }
}

void MatchEventHandler::Process(Core& target, const Message& message) {
    try {
        // Before the first Initialize there is no factory, which ends in the same warning as an
        // unknown opcode.
        MatchEvents::IMatchEventProcessor* processor =
            target.processorFactory ? target.processorFactory->GetProcessor(message.opCode) : nullptr;
        if (processor == nullptr) {
            Console::Warning(Utils::Format("[MatchEventHandler] Неизвестный OpCode: {0}", message.opCode));
            return;
        }
        processor->Process(message.body);
    } catch (...) {
        Console::Error("[MatchEventHandler] Ошибка обработки события матча (main thread): " +
                       Engine::Async::DescribeException(std::current_exception()));
    }
}

}  // namespace Network
