/*
 * Turns sign-in and match events into one connection state and announces its changes.
 * InitializeAsync repeats AttemptAsync until it succeeds or the attempts run out; a successful
 * attempt subscribes to the event bus and picks up a match already joined. From then on
 * MatchIdChangedEvent moves the state between Connected and InMatch, and
 * GameServerConnectionLostEvent sets Disconnected. Dispose takes the subscriptions back, after
 * which InitializeAsync can run again.
 */
#include "game/match/Services/NetworkingManager.h"

#include "engine/async/WhenAny.h"
#include "engine/di/Container.h"
#include "game/core/Events/NetworkConnectionStateChangedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/AsyncDelay.h"
#include "game/core/Utils/Format.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace Services {

using Interfaces::NetworkConnectionState;
using Logging::Logger;

void NetworkingManager::Inject(Engine::Di::Container& container) {
    eventBus = container.TryResolve<IEventBus>();
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
}

// Built anew for Subscribe and again for Unsubscribe, so both must receive the same object and
// method.
EventHandler<Events::GameServerConnectionLostEvent> NetworkingManager::ConnectionLostHandler() {
    return EventHandler<Events::GameServerConnectionLostEvent>::Of(this,
                                                                   &NetworkingManager::OnConnectionLost);
}

EventHandler<Events::MatchIdChangedEvent> NetworkingManager::MatchIdHandler() {
    return EventHandler<Events::MatchIdChangedEvent>::Of(this, &NetworkingManager::OnMatchIdChanged);
}

NetworkingManager::Subscription NetworkingManager::AddOnConnectionStateChanged(
    ConnectionStateChangedHandler handler) {
    return onConnectionStateChanged.Add(std::move(handler));
}

void NetworkingManager::RemoveOnConnectionStateChanged(Subscription subscription) {
    onConnectionStateChanged.Remove(subscription);
}

// The wait grows by one second per failure and is left out after the last: with three attempts
// allowed, 1 s and then 2 s. A call after success returns true without subscribing again.
Engine::Async::Task<bool> NetworkingManager::InitializeAsync() {
    if (!enableMultiplayer) {
        Logger::Info("Мультиплеер отключен (PvE режим)", TAG);
        co_return false;
    }
    if (isInitialized) {
        Logger::Debug("Уже инициализирован", TAG);
        co_return true;
    }

    retryAttempts = 0;
    while (retryAttempts < maxRetryAttempts) {
        SetConnectionState(NetworkConnectionState::Connecting);
        if (!nakamaService) {
            Logger::Error("NakamaService не инжектирован", TAG);
            SetConnectionState(NetworkConnectionState::Error);
            co_return false;
        }

        // Carries the text out of the handler, because co_await is not allowed inside a catch
        // block and the delay below needs it.
        std::string failure;
        try {
            co_await AttemptAsync();
            Logger::Debug("Инициализация завершена успешно", TAG);
            co_return true;
        } catch (...) {
            failure = Engine::Async::DescribeException(std::current_exception());
        }

        ++retryAttempts;
        Logger::Error(Utils::Format("Ошибка инициализации (попытка {0}/{1}): {2}", retryAttempts,
                                    maxRetryAttempts, failure),
                      TAG);
        if (retryAttempts < maxRetryAttempts) {
            co_await Utils::AsyncDelay::Seconds(static_cast<float>(retryAttempts));
        }
    }
    Logger::Error("Превышено максимальное количество попыток инициализации", TAG);
    SetConnectionState(NetworkConnectionState::Error);
    co_return false;
}

// Reports failure by throwing, which InitializeAsync counts as one attempt. An authenticated
// service skips the race and goes straight to the subscriptions.
Engine::Async::Task<void> NetworkingManager::AttemptAsync() {
    if (!nakamaService->IsAuthenticated()) {
        const auto session = nakamaService->Session();
        const std::string expired = session ? (session->IsExpired() ? "True" : "False") : "n/a";
        Logger::Warning(
            Utils::Format("Не авторизован. IsAuthenticated={0}, ", nakamaService->IsAuthenticated()) +
                Utils::Format("SessionIsNull={0}, ", session == nullptr) + "IsExpired=" + expired,
            TAG);

        // The authentication that loses the race is not cancelled: the service's sign-in is
        // single-flight, so the next attempt joins it.
        const Engine::Async::Task<bool> authentication = nakamaService->AuthenticateAsync();
        const Engine::Async::Task<void> timeout = Utils::AsyncDelay::Seconds(connectionTimeout);
        // The result is the position of the task that finished first: 0 for the authentication, 1
        // for the timeout.
        const std::size_t first = co_await Engine::Async::WhenAny(authentication, timeout);
        if (first != 0) {
            Logger::Error(Utils::Format("Таймаут авторизации ({0}с)", connectionTimeout), TAG);
            throw std::runtime_error("Таймаут авторизации");
        }
        const bool authenticated = co_await authentication;
        Logger::Debug(Utils::Format("Повторная авторизация: {0}, IsAuthenticated={1}", authenticated,
                                    nakamaService->IsAuthenticated()),
                      TAG);
        // The service's own state decides; the returned flag is only logged.
        if (!nakamaService->IsAuthenticated()) {
            throw std::runtime_error("NakamaService не авторизован после повторной попытки");
        }
    }

    if (eventBus) {
        eventBus->Subscribe(MatchIdHandler());
        eventBus->Subscribe(ConnectionLostHandler());
    }
    isInitialized = true;
    SetConnectionState(NetworkConnectionState::Connected);

    // Covers a match joined before the subscriptions above existed, whose event was not heard
    // here. An id that is already set is kept.
    if (matchmakingService && matchmakingService->IsInMatch()) {
        const auto& match = matchmakingService->CurrentMatch();
        const std::string joinedId = match && match->MatchId ? *match->MatchId : std::string();
        if (!joinedId.empty() && (!currentMatchId || currentMatchId->empty())) {
            Logger::Info("Синхронизируем CurrentMatchId с уже активным матчем: " + joinedId, TAG);
            SetCurrentMatchId(joinedId);
        }
    }
}

// A null and an empty id both mean no match: "m1" gives InMatch, null gives Connected. Going from
// "m1" to "m2" keeps InMatch, so connection listeners hear nothing.
void NetworkingManager::SetCurrentMatchId(std::optional<std::string> matchId) {
    currentMatchId = std::move(matchId);
    const bool none = !currentMatchId || currentMatchId->empty();
    SetConnectionState(none ? NetworkConnectionState::Connected : NetworkConnectionState::InMatch);
}

void NetworkingManager::OnMatchIdChanged(const Events::MatchIdChangedEvent& evt) {
    SetCurrentMatchId(evt.MatchId);
}

void NetworkingManager::OnConnectionLost(const Events::GameServerConnectionLostEvent& evt) {
    Logger::Error(Utils::Format("Соединение с игровым сервером потеряно: {0} {1}", evt.Code, evt.Reason),
                  TAG);
    // Reset directly, since SetCurrentMatchId would set Connected before Disconnected.
    currentMatchId.reset();
    SetConnectionState(NetworkConnectionState::Disconnected);
}

// Callbacks hear of a change before the bus does. A repeated state is dropped, so a retry that is
// still Connecting does not announce it again.
void NetworkingManager::SetConnectionState(NetworkConnectionState newState) {
    if (newState == connectionState) {
        return;
    }
    const NetworkConnectionState previous = connectionState;
    connectionState = newState;
    onConnectionStateChanged.Invoke(newState);
    if (eventBus) {
        eventBus->Publish(Events::NetworkConnectionStateChangedEvent{newState, previous});
    }
    Logger::Debug(Utils::Format("Состояние подключения изменено: {0}", Interfaces::ToString(newState)), TAG);
}

// Before a successful InitializeAsync this does nothing, so callbacks added until then stay
// registered.
void NetworkingManager::Dispose() {
    if (!isInitialized) {
        return;
    }
    if (eventBus) {
        eventBus->Unsubscribe(MatchIdHandler());
        eventBus->Unsubscribe(ConnectionLostHandler());
    }
    onConnectionStateChanged.Clear();
    isInitialized = false;
    Logger::Debug("Ресурсы освобождены", TAG);
}

}  // namespace Services
