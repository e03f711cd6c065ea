#pragma once
#include "engine/async/AsyncOwner.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Events/GameServerConnectionLostEvent.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MatchIdChangedEvent.h"
#include "game/match/Services/CallbackList.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/match/interfaces/INetworkingManager.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Di {
class Container;
}

namespace Services {

// Keeps the multiplayer connection state and the id of the match the local player takes part in.
// Initialization makes sure the game-server session is authenticated (a time-out per attempt, growing
// pauses between attempts), then follows MatchIdChangedEvent. Log lines go through the logger facade.
// Main thread only; member coroutines stop with the manager.
class NetworkingManager final : public Interfaces::INetworkingManager, public Engine::Async::AsyncOwner {
public:
    static constexpr const char* TAG = "NetworkingManager";
    static constexpr bool DEFAULT_ENABLE_MULTIPLAYER = true;
    // Seconds of real time.
    static constexpr float DEFAULT_CONNECTION_TIMEOUT = 10.0f;
    static constexpr int DEFAULT_MAX_RETRY_ATTEMPTS = 3;

    NetworkingManager() = default;
    NetworkingManager(const NetworkingManager&) = delete;
    NetworkingManager& operator=(const NetworkingManager&) = delete;

    // Field injection: each service the container has a binding for.
    void Inject(Engine::Di::Container& container);

    bool EnableMultiplayer() const { return enableMultiplayer; }
    float ConnectionTimeout() const { return connectionTimeout; }
    int MaxRetryAttempts() const { return maxRetryAttempts; }

    Interfaces::NetworkConnectionState ConnectionState() const override { return connectionState; }
    const std::optional<std::string>& CurrentMatchId() const override { return currentMatchId; }
    void SetCurrentMatchId(std::optional<std::string> matchId) override;

    Subscription AddOnConnectionStateChanged(ConnectionStateChangedHandler handler) override;
    void RemoveOnConnectionStateChanged(Subscription subscription) override;

    Engine::Async::Task<bool> InitializeAsync() override;
    void Dispose() override;

private:
    // One attempt's authentication and subscription; throws with the attempt's failure message.
    Engine::Async::Task<void> AttemptAsync();
    void OnMatchIdChanged(const Events::MatchIdChangedEvent& evt);
    // The realtime connection was lost: no match is running over it any more.
    void OnConnectionLost(const Events::GameServerConnectionLostEvent& evt);
    void SetConnectionState(Interfaces::NetworkConnectionState newState);
    EventHandler<Events::MatchIdChangedEvent> MatchIdHandler();
    EventHandler<Events::GameServerConnectionLostEvent> ConnectionLostHandler();

    std::shared_ptr<IEventBus> eventBus;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    std::shared_ptr<Interfaces::INakamaService> nakamaService;

    bool isInitialized = false;
    int retryAttempts = 0;
    bool enableMultiplayer = DEFAULT_ENABLE_MULTIPLAYER;
    float connectionTimeout = DEFAULT_CONNECTION_TIMEOUT;
    int maxRetryAttempts = DEFAULT_MAX_RETRY_ATTEMPTS;
    Interfaces::NetworkConnectionState connectionState = Interfaces::NetworkConnectionState::Disconnected;
    std::optional<std::string> currentMatchId;
    CallbackList<Interfaces::NetworkConnectionState> onConnectionStateChanged;
};

}  // namespace Services
