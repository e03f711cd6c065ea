/*
 * Joins and leaves one game-server match at a time and tells the rest of the client about it.
 * JoinMatchAsync settles the match id, by RPC when needed, then leaves any earlier socket match
 * and joins over the socket. LeaveMatchAsync leaves the socket first and then asks by RPC. Both
 * share currentMatch, state and joinedSocketMatchId, which can change while a co_await is pending.
 * A closed socket leads to OnConnectionLost, which uses the same clean-up as a leave that threw.
 */
#include "game/match/Services/MatchmakingService.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/net/NakamaSocket.h"
#include "game/core/Events/GameServerConnectionLostEvent.h"
#include "game/core/Events/MatchIdChangedEvent.h"
#include "game/core/Events/PlayerLeftEvent.h"
#include "game/core/Utils/Format.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/match/Services/JoinMatchResponse.h"
#include "game/match/Services/LeaveMatchResponse.h"
#include "game/match/Spawning/PlayerSpawnManager.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <utility>

namespace Services {

using Engine::Console;
using Interfaces::MatchmakingState;

namespace {

std::string ErrorOrUnknown(const std::optional<std::string>& error) {
    return error && !error->empty() ? *error : std::string("Неизвестная ошибка");
}

}  // namespace

// Both callbacks capture this, so they are taken back here. The socket is held weakly and may
// already be gone, and then there is nothing to remove from it.
MatchmakingService::~MatchmakingService() {
    if (const auto socket = watchedSocket.lock()) {
        socket->OnClosed().Remove(closedSubscription);
    }
    if (socketReadyCallback && nakamaService) {
        nakamaService->RemoveOnSocketReady(*socketReadyCallback);
    }
}

void MatchmakingService::Inject(Engine::Di::Container& container) {
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
    eventBus = container.TryResolve<IEventBus>();
    playerSpawnManagerProvider = container.TryResolve<Interfaces::IPlayerSpawnManagerProvider>();
    matchEventHandler = container.TryResolve<Interfaces::IMatchEventHandler>();
    configService = container.TryResolve<IConfigService>();
}

// Each of the three lists numbers its handlers from 1, so an id must go back to the matching
// Remove method: id 1 from here, given to RemoveOnMatchJoined, could drop another listener.
MatchmakingService::Subscription MatchmakingService::AddOnStateChanged(StateChangedHandler handler) {
    return onStateChanged.Add(std::move(handler));
}

void MatchmakingService::RemoveOnStateChanged(Subscription subscription) {
    onStateChanged.Remove(subscription);
}

MatchmakingService::Subscription MatchmakingService::AddOnMatchJoined(MatchJoinedHandler handler) {
    return onMatchJoined.Add(std::move(handler));
}

void MatchmakingService::RemoveOnMatchJoined(Subscription subscription) {
    onMatchJoined.Remove(subscription);
}

MatchmakingService::Subscription MatchmakingService::AddOnMatchLeft(MatchLeftHandler handler) {
    return onMatchLeft.Add(std::move(handler));
}

void MatchmakingService::RemoveOnMatchLeft(Subscription subscription) {
    onMatchLeft.Remove(subscription);
}

// The field changes before the callbacks run, so a callback that reads State() sees the new value.
// Setting the current state again notifies nobody.
void MatchmakingService::SetState(MatchmakingState newState) {
    if (newState == state) {
        return;
    }
    state = newState;
    onStateChanged.Invoke(newState);
    Console::Log(
        Utils::Format("[MatchmakingService] Состояние изменено: {0}", Interfaces::ToString(newState)));
}

// currentMatch alone is not enough: a join fills it before the socket has joined, and a refused
// leave keeps it.
bool MatchmakingService::IsInMatch() const {
    return currentMatch.has_value() && state == MatchmakingState::InMatch;
}

// Falls back to "local_player", whereas SessionUserIdOrUnknown gives "unknown", so the two results
// differ when there is no session.
std::string MatchmakingService::GetLocalPlayerId() const {
    const auto session = nakamaService ? nakamaService->Session() : nullptr;
    if (session && !session->UserId().empty()) {
        return session->UserId();
    }
    return LOCAL_PLAYER_ID;
}

std::string MatchmakingService::SessionUserIdOrUnknown() const {
    const auto session = nakamaService ? nakamaService->Session() : nullptr;
    if (session && !session->UserId().empty()) {
        return session->UserId();
    }
    return UNKNOWN_ID;
}

// Returns true only once the socket has joined. With id "m1" and metadata the RPC is skipped; with
// "m1" alone the RPC body carries match_id; with no id, or an empty one, the body is an empty
// object and the reply names the match. The arguments are taken by value because they must live
// across the suspensions.
Engine::Async::Task<bool> MatchmakingService::JoinMatchAsync(
    std::optional<std::string> matchId, std::optional<std::map<std::string, std::string>> metadata) {
    SetState(MatchmakingState::Joining);
    if (!nakamaService || !nakamaService->IsAuthenticated()) {
        Console::Error("[MatchmakingService] NakamaService недоступен");
        SetState(MatchmakingState::Error);
        co_return false;
    }

    try {
        const bool hasId = matchId.has_value() && !matchId->empty();
        std::string finalId;
        std::int32_t joinedPlayerCount = 0;
        if (hasId && metadata.has_value()) {
            // The caller holds the match and its metadata: straight to the socket.
            finalId = *matchId;
            currentMatch = Network::MatchData(finalId, "", 0);
        } else {
            nlohmann::ordered_json body = nlohmann::ordered_json::object();
            if (hasId) {
                body["match_id"] = *matchId;
            }
            const std::optional<std::string> reply = co_await nakamaService->CallRpcAsync("join_match", body);
            if (!reply || reply->empty()) {
                Console::Error("[MatchmakingService] Сервер не вернул результат присоединения к матчу");
                SetState(MatchmakingState::Error);
                co_return false;
            }
            const std::optional<JoinMatchResponse> response = JoinMatchResponse::Parse(*reply);
            if (!response || !response->success) {
                Console::Error("[MatchmakingService] Ошибка присоединения к матчу: " +
                               ErrorOrUnknown(response ? response->error : std::nullopt));
                SetState(MatchmakingState::Error);
                co_return false;
            }
            if (!response->match_data || !response->match_data->MatchId ||
                response->match_data->MatchId->empty()) {
                Console::Error("[MatchmakingService] Сервер не вернул match_id");
                SetState(MatchmakingState::Error);
                co_return false;
            }
            finalId = *response->match_data->MatchId;
            joinedPlayerCount = response->player_count;
            currentMatch = *response->match_data;
        }

        co_await LeaveEarlierSocketMatchAsync(finalId);
        // Covers a socket that already exists, or registers for the moment one is ready. The
        // second call, after the join, catches a socket that has been replaced meanwhile and does
        // nothing for the one already watched.
        WatchSocket();
        // From the moment the join is sent: the match may send before the join's reply comes.
        if (matchEventHandler) {
            matchEventHandler->PrepareForJoin(finalId);
        }
        const std::optional<Engine::Net::NakamaMatch> match =
            co_await nakamaService->JoinMatchAsync(finalId, metadata);
        if (!match) {
            Console::Error("[MatchmakingService] Не удалось подключиться к WebSocket матчу: " + finalId);
            if (matchEventHandler) {
                matchEventHandler->Dispose();
            }
            SetState(MatchmakingState::Error);
            co_return false;
        }
        // Recorded at once, so that a later join can leave this match even if a step below throws.
        joinedSocketMatchId = finalId;
        WatchSocket();

        // Listeners hear of the join in a fixed order: state callbacks, MatchIdChangedEvent, then
        // the joined callbacks, which run after the handler's Initialize. On the path without an
        // RPC the count is 0, as no reply gave one.
        playerCount = joinedPlayerCount;
        SetState(MatchmakingState::InMatch);
        if (eventBus) {
            eventBus->Publish(Events::MatchIdChangedEvent{finalId, std::nullopt});
        }
        if (matchEventHandler) {
            matchEventHandler->Initialize();
        }
        if (currentMatch) {
            onMatchJoined.Invoke(*currentMatch);
        }
        Console::Log("[MatchmakingService] Присоединились к матчу через RPC + WebSocket: " + finalId);
        co_return true;
    } catch (const std::exception& error) {
        Console::Error(std::string("[MatchmakingService] Ошибка присоединения к матчу: ") + error.what());
    } catch (...) {
        Console::Error("[MatchmakingService] Ошибка присоединения к матчу: " +
                       Engine::Async::DescribeException(std::current_exception()));
    }
    // Both catch blocks end up here. The throw may have come before PrepareForJoin, so the
    // handler's Dispose has to cope with a join it never heard of.
    if (matchEventHandler) {
        matchEventHandler->Dispose();
    }
    SetState(MatchmakingState::Error);
    co_return false;
}

// nakamaService is used untested, so the caller must have checked it, as JoinMatchAsync does. A
// leave that returns false only warns, and the new join goes ahead.
Engine::Async::Task<void> MatchmakingService::LeaveEarlierSocketMatchAsync(std::string nextMatchId) {
    if (joinedSocketMatchId.empty()) {
        co_return;
    }
    // Cleared before the await, so that a second call during the wait does not leave the same
    // match twice.
    const std::string earlier = std::exchange(joinedSocketMatchId, std::string());
    Console::Log("[MatchmakingService] Покидаем прежний WebSocket матч перед присоединением к " +
                 nextMatchId + ": " + earlier);
    const bool left = co_await nakamaService->LeaveMatchAsync(earlier);
    if (!left) {
        // Its messages are still kept out of the new match by their match id.
        Console::Warning("[MatchmakingService] Не удалось отключиться от WebSocket матча: " + earlier);
    }
}

void MatchmakingService::WatchSocket() {
    if (!nakamaService) {
        return;
    }
    if (const auto socket = nakamaService->SocketClient()) {
        WatchSocket(socket);
        return;
    }
    if (socketReadyCallback) {
        return;
    }
    // The first join creates the socket; its end must be heard from the start.
    socketReadyCallback = nakamaService->AddOnSocketReady([this, lifetime = AsyncLifetime()] {
        if (!lifetime.expired()) {
            if (const auto socket = nakamaService->SocketClient()) {
                WatchSocket(socket);
            }
        }
    });
}

// Keeps a single closed callback in place. Adding one again for the same socket would report one
// close twice, and a callback left on the old socket could end a match that runs on the new one.
void MatchmakingService::WatchSocket(const std::shared_ptr<Engine::Net::NakamaSocket>& socket) {
    if (watchedSocket.lock() == socket) {
        return;
    }
    if (const auto previous = watchedSocket.lock()) {
        previous->OnClosed().Remove(closedSubscription);
    }
    // Socket thread: hand the end over to the main thread, nothing else. The lifetime is only looked
    // at there, where the service is destroyed.
    closedSubscription =
        socket->OnClosed().Add([this, lifetime = AsyncLifetime()](int code, const std::string& reason) {
            Utils::MainThreadDispatcher::Enqueue([this, lifetime, code, reason] {
                if (!lifetime.expired()) {
                    OnConnectionLost(code, reason);
                }
            });
        });
    watchedSocket = socket;
}

// A close during Leaving is not treated as a loss, since LeaveMatchAsync is then under way and
// finishes the match itself.
void MatchmakingService::OnConnectionLost(int code, const std::string& reason) {
    // The joined match went with its connection, so the next join has nothing earlier to leave.
    joinedSocketMatchId.clear();
    const bool inOrJoining = currentMatch.has_value() &&
                             (state == MatchmakingState::InMatch || state == MatchmakingState::Joining);
    if (!inOrJoining) {
        return;  // no match depended on it (the client's own close after a leave, for one)
    }
    // Copied now, because FinishFailedLeave empties currentMatch before the event below needs the
    // id.
    const std::string matchId = currentMatch->MatchId.value_or(std::string(UNKNOWN_ID));
    Console::Error(
        Utils::Format("[MatchmakingService] Соединение с игровым сервером потеряно ({0} {1}), матч: {2}",
                      code, reason, matchId));
    if (playerSpawnManagerProvider) {
        if (Network::PlayerSpawnManager* spawnManager = playerSpawnManagerProvider->Get()) {
            spawnManager->DespawnLocalPlayer();
        }
    }
    // As a leave that failed: the match is gone, whatever the server still thinks.
    FinishFailedLeave();
    // Published after the MatchIdChangedEvent from FinishFailedLeave. NetworkingManager answers
    // that one with Connected and this one with Disconnected, so handled in the other order they
    // would leave it at Connected.
    if (eventBus) {
        eventBus->Publish(Events::GameServerConnectionLostEvent{code, reason, matchId});
    }
}

// A throw leads to the full clean-up in FinishFailedLeave. An empty or refusing reply sets Error
// but keeps currentMatch, so the call can be repeated for the same match.
Engine::Async::Task<void> MatchmakingService::LeaveMatchAsync() {
    if (!currentMatch) {
        Console::Warning("[MatchmakingService] Не находимся в матче");
        co_return;
    }

    bool failed = false;
    try {
        const std::string matchId = currentMatch->MatchId.value_or(std::string());
        Console::Log("[MatchmakingService] Начинаем покидание матча: " + matchId);
        SetState(MatchmakingState::Leaving);

        if (playerSpawnManagerProvider) {
            if (Network::PlayerSpawnManager* spawnManager = playerSpawnManagerProvider->Get()) {
                spawnManager->DespawnLocalPlayer();
                Console::Log("[MatchmakingService] Локальный игрок деспавнен");
            }
        }

        if (!nakamaService) {
            throw std::runtime_error("NakamaService недоступен");
        }
        const bool socketLeft = co_await nakamaService->LeaveMatchAsync(matchId);
        // A newer join may have replaced the id during the await, so it is cleared only if it
        // still names this match. After a failed leave it stays, and the next join tries again
        // through LeaveEarlierSocketMatchAsync.
        if (socketLeft && joinedSocketMatchId == matchId) {
            joinedSocketMatchId.clear();
        }
        if (!socketLeft) {
            Console::Warning("[MatchmakingService] Не удалось отключиться от WebSocket матча: " + matchId);
        }

        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["match_id"] = matchId;
        const std::optional<std::string> reply = co_await nakamaService->CallRpcAsync("leave_match", body);
        if (!reply || reply->empty()) {
            Console::Error("[MatchmakingService] Сервер не вернул результат покидания матча");
            SetState(MatchmakingState::Error);
            co_return;
        }
        const std::optional<LeaveMatchResponse> response = LeaveMatchResponse::Parse(*reply);
        if (!response || !response->success) {
            Console::Error("[MatchmakingService] Ошибка покидания матча: " +
                           ErrorOrUnknown(response ? response->error : std::nullopt));
            SetState(MatchmakingState::Error);
            co_return;
        }

        // The left callbacks run while currentMatch is still set. MatchIdChangedEvent comes after
        // the reset and the change to Idle, so its listeners no longer find the old match.
        if (eventBus) {
            eventBus->Publish(Events::PlayerLeftEvent{SessionUserIdOrUnknown(), matchId});
        }
        onMatchLeft.Invoke(matchId);
        currentMatch.reset();
        playerCount = 0;
        SetState(MatchmakingState::Idle);
        if (eventBus) {
            eventBus->Publish(Events::MatchIdChangedEvent{std::nullopt, matchId});
        }
        if (matchEventHandler) {
            matchEventHandler->Dispose();
        }
        Console::Log("[MatchmakingService] Успешно покинули матч: " + matchId);
    } catch (...) {
        Console::Error("[MatchmakingService] Критическая ошибка покидания матча: " +
                       Engine::Async::DescribeException(std::current_exception()));
        failed = true;
    }
    if (failed) {
        FinishFailedLeave();
    }
}

// Unlike a normal leave, this clears the match before it tells anyone, so PlayerLeftEvent and the
// left callbacks come last and must rely on the id they are given.
void MatchmakingService::FinishFailedLeave() {
    try {
        // The match can already be reset when the throw came from the last steps of
        // LeaveMatchAsync, which gives "unknown"; a match that has no id gives an empty text
        // instead.
        const std::string matchId =
            currentMatch ? currentMatch->MatchId.value_or(std::string()) : std::string(UNKNOWN_ID);
        currentMatch.reset();
        playerCount = 0;
        SetState(MatchmakingState::Error);
        if (eventBus) {
            eventBus->Publish(Events::MatchIdChangedEvent{std::nullopt, matchId});
        }
        if (matchEventHandler) {
            matchEventHandler->Dispose();
        }
        if (eventBus) {
            eventBus->Publish(Events::PlayerLeftEvent{SessionUserIdOrUnknown(), matchId});
        }
        onMatchLeft.Invoke(matchId);
    } catch (...) {
        Console::Error("[MatchmakingService] Критическая ошибка покидания матча: " +
                       Engine::Async::DescribeException(std::current_exception()));
    }
}

// An empty list can mean no matches or a failure, and only the console tells them apart. The
// matchmaking state is left alone either way.
Engine::Async::Task<std::vector<Network::MatchData>> MatchmakingService::GetAvailableMatchesAsync() {
    if (!nakamaService || !nakamaService->IsAuthenticated()) {
        Console::Error("[MatchmakingService] NakamaService недоступен");
        co_return std::vector<Network::MatchData>{};
    }
    try {
        std::vector<Network::MatchData> matches = co_await nakamaService->GetAvailableMatchesAsync();
        co_return matches;
    } catch (...) {
        Console::Error("[MatchmakingService] Ошибка получения списка матчей: " +
                       Engine::Async::DescribeException(std::current_exception()));
    }
    co_return std::vector<Network::MatchData>{};
}

}  // namespace Services
