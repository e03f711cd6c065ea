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

void MatchEventHandler::Initialize() {
    if (!nakamaService || !nakamaService->IsAuthenticated()) {
        Console::Error("[MatchEventHandler] NakamaService недоступен");
        return;
    }
    core->processorFactory = std::make_shared<MatchEvents::MatchEventProcessorFactory>(
        nakamaService, playerSpawnManagerProvider, configService);

    // A second start without a stop replaces the earlier subscription.
    Unsubscribe(*core);
    RemoveSocketReadyCallback();
    if (const auto socket = nakamaService->SocketClient()) {
        SubscribeTo(core, socket);
        return;
    }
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
}

void MatchEventHandler::SubscribeTo(const std::shared_ptr<Core>& target,
                                    const std::shared_ptr<Engine::Net::NakamaSocket>& socket) {
    Unsubscribe(*target);
    const std::weak_ptr<Core> weakCore = target;
    // Socket thread: copy the opcode and the body into a work item and queue it; nothing else.
    target->socketSubscription =
        socket->OnMatchState().Add([weakCore](const Engine::Net::NakamaMatchState& state) {
            try {
                Utils::MainThreadDispatcher::Enqueue([weakCore, opCode = state.opCode, body = state.state] {
                    Dispatch(weakCore, opCode, body);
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

void MatchEventHandler::Dispatch(const std::weak_ptr<Core>& weakCore, std::int64_t opCode,
                                 const std::vector<std::uint8_t>& body) {
    const auto alive = weakCore.lock();
    if (!alive) {
        return;
    }
    try {
        MatchEvents::IMatchEventProcessor* processor =
            alive->processorFactory ? alive->processorFactory->GetProcessor(opCode) : nullptr;
        if (processor == nullptr) {
            Console::Warning(Utils::Format("[MatchEventHandler] Неизвестный OpCode: {0}", opCode));
            return;
        }
        processor->Process(body);
    } catch (...) {
        Console::Error("[MatchEventHandler] Ошибка обработки события матча (main thread): " +
                       Engine::Async::DescribeException(std::current_exception()));
    }
}

}  // namespace Network
