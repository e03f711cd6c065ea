#pragma once
#include "engine/async/AsyncOwner.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Services/IConfigService.h"
#include "game/match/Services/CallbackList.h"
#include "game/match/interfaces/IMatchEventHandler.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/match/interfaces/IPlayerSpawnManagerProvider.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Di {
class Container;
}

namespace Services {

// The client's current game-server match. The matchmaking queue itself runs on the metaserver; this
// service takes over once a game-server match id is known. Every console line goes straight to the
// engine console. Main thread only; member coroutines stop with the service.
class MatchmakingService final : public Interfaces::IMatchmakingService, public Engine::Async::AsyncOwner {
public:
    static constexpr const char* LOCAL_PLAYER_ID = "local_player";
    static constexpr const char* UNKNOWN_ID = "unknown";

    MatchmakingService() = default;
    ~MatchmakingService() override;
    MatchmakingService(const MatchmakingService&) = delete;
    MatchmakingService& operator=(const MatchmakingService&) = delete;

    // Field injection: each service the container has a binding for.
    void Inject(Engine::Di::Container& container);

    Interfaces::MatchmakingState State() const override { return state; }
    const std::optional<Network::MatchData>& CurrentMatch() const override { return currentMatch; }
    std::int32_t PlayerCount() const override { return playerCount; }

    Subscription AddOnStateChanged(StateChangedHandler handler) override;
    void RemoveOnStateChanged(Subscription subscription) override;
    Subscription AddOnMatchJoined(MatchJoinedHandler handler) override;
    void RemoveOnMatchJoined(Subscription subscription) override;
    Subscription AddOnMatchLeft(MatchLeftHandler handler) override;
    void RemoveOnMatchLeft(Subscription subscription) override;

    Engine::Async::Task<bool> JoinMatchAsync(
        std::optional<std::string> matchId,
        std::optional<std::map<std::string, std::string>> metadata) override;
    Engine::Async::Task<void> LeaveMatchAsync() override;
    Engine::Async::Task<std::vector<Network::MatchData>> GetAvailableMatchesAsync() override;
    bool IsInMatch() const override;
    std::string GetLocalPlayerId() const override;

private:
    void SetState(Interfaces::MatchmakingState newState);
    // The session's user id, or "unknown" without a service, session or id.
    std::string SessionUserIdOrUnknown() const;
    // The leave's clean-up after an exception; never throws.
    void FinishFailedLeave();
    // Leaves the socket match joined earlier and not left since, so that it sends nothing more.
    Engine::Async::Task<void> LeaveEarlierSocketMatchAsync(std::string nextMatchId);
    // Hears the socket's end (raised on the socket's thread, handed to the main thread).
    void WatchSocket();
    void WatchSocket(const std::shared_ptr<Engine::Net::NakamaSocket>& socket);
    // Main thread: the connection ended while a match was joined or being joined.
    void OnConnectionLost(int code, const std::string& reason);

    std::shared_ptr<Interfaces::INakamaService> nakamaService;
    std::shared_ptr<IEventBus> eventBus;
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> playerSpawnManagerProvider;
    std::shared_ptr<Interfaces::IMatchEventHandler> matchEventHandler;
    std::shared_ptr<IConfigService> configService;  // injected, not used

    Interfaces::MatchmakingState state = Interfaces::MatchmakingState::Idle;
    std::optional<Network::MatchData> currentMatch;
    std::int32_t playerCount = 0;
    CallbackList<Interfaces::MatchmakingState> onStateChanged;
    CallbackList<const Network::MatchData&> onMatchJoined;
    CallbackList<const std::string&> onMatchLeft;

    // The match joined over the socket and not left since; empty when none.
    std::string joinedSocketMatchId;
    // The socket whose end is watched, with the subscription and the socket-ready callback.
    std::weak_ptr<Engine::Net::NakamaSocket> watchedSocket;
    std::uint64_t closedSubscription = 0;
    std::optional<Interfaces::INakamaService::SocketReadySubscription> socketReadyCallback;
};

}  // namespace Services
