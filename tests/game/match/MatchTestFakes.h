#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/net/IWebSocket.h"
#include "engine/net/NakamaSocket.h"
#include "engine/scene/Component.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/characters/interfaces/ILocalPlayerController.h"
#include "game/characters/interfaces/IRemotePlayerController.h"
#include "game/core/Events/IEventBus.h"
#include "game/maps/interfaces/IMapReadyGate.h"
#include "game/match/interfaces/IMatchEventHandler.h"
#include "game/match/interfaces/IPlayerSpawnManagerProvider.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MatchTests {

// A session whose token names userId (no server signed it; the client never checks signatures).
std::shared_ptr<const Engine::Net::NakamaSession> SessionFor(const std::string& userId);

// A WebSocket that never connects; it only lets a NakamaSocket exist so that tests raise its events.
// Each text given to send is recorded, then the send fails as on a closed connection.
class InertWebSocket final : public Engine::Net::IWebSocket {
public:
    std::vector<std::string> sent;

    void SetHandlers(Engine::Net::WebSocketHandlers) override {}
    Engine::Async::Task<void> ConnectAsync(std::string, Engine::Net::HttpHeaders, double) override;
    Engine::Async::Task<void> SendAsync(std::string) override;
    Engine::Async::Task<void> CloseAsync() override;
    bool IsOpen() const override { return false; }
};

std::shared_ptr<Engine::Net::NakamaSocket> MakeInertSocket();

// The game-server client as the match services see it, scripted by the test. Every call is recorded.
class FakeNakamaService final : public Interfaces::INakamaService {
public:
    struct RpcCall {
        std::string name;
        nlohmann::ordered_json payload;
    };

    // Signed in as userId (no session for an empty id).
    void SignIn(const std::string& userId);
    void SignOut();
    // Makes the socket and raises the socket-ready notification, as the service does on its first join.
    void CreateSocket();

    // Replies of "join_match" / "leave_match", taken in order; an empty queue answers with null.
    std::deque<std::optional<std::string>> rpcReplies;
    // What JoinMatchAsync gives: the match (with the asked id) or null; a set exception is thrown.
    bool socketJoinSucceeds = true;
    std::optional<std::string> socketJoinThrows;
    bool socketLeaveSucceeds = true;
    std::vector<Network::MatchData> availableMatches;
    // While set, AuthenticateAsync returns this never-completing task.
    bool authenticationHangs = false;
    // Whether AuthenticateAsync signs in (as "auth_user").
    bool authenticationSucceeds = true;

    std::vector<RpcCall> rpcCalls;
    std::vector<std::pair<std::string, std::optional<std::map<std::string, std::string>>>> socketJoins;
    std::vector<std::string> socketLeaves;
    int authenticateCalls = 0;
    struct SentInput {
        std::string matchId;
        Network::Data::ClientInputData data;
        bool useBinaryProtocol = false;
    };
    std::vector<SentInput> sentInputs;
    // Called with each input as it is sent (after it was recorded).
    std::function<void(const SentInput&)> onClientInput;

    std::shared_ptr<Engine::Net::NakamaClient> Client() const override { return nullptr; }
    std::shared_ptr<const Engine::Net::NakamaSession> Session() const override { return session; }
    std::shared_ptr<Engine::Net::NakamaSocket> SocketClient() const override { return socket; }
    // The texts the socket made by CreateSocket tried to send (none before it exists).
    std::vector<std::string> SocketSends() const;
    bool IsAuthenticated() const override { return session != nullptr; }
    SocketReadySubscription AddOnSocketReady(SocketReadyHandler handler) override;
    void RemoveOnSocketReady(SocketReadySubscription subscription) override;
    std::size_t SocketReadyCount() const { return socketReady.size(); }

    Engine::Async::Task<bool> AuthenticateAsync() override;
    Engine::Async::Task<std::optional<std::string>> GetConfigAsync(std::string) override;
    Engine::Async::Task<void> SaveDataAsync(std::string, std::string, std::string) override;
    Engine::Async::Task<std::optional<std::string>> LoadDataAsync(std::string, std::string) override;
    Engine::Async::Task<std::optional<Engine::Net::NakamaMatch>> JoinMatchAsync(
        std::string matchId, std::optional<std::map<std::string, std::string>> metadata) override;
    Engine::Async::Task<bool> LeaveMatchAsync(std::string matchId) override;
    Engine::Async::Task<bool> CreateMatchAsync(std::string, std::string) override;
    Engine::Async::Task<std::vector<Network::MatchData>> GetAvailableMatchesAsync() override;
    Engine::Async::Task<std::optional<std::string>> CallRpcAsync(std::string rpcName,
                                                                 nlohmann::ordered_json payload) override;
    Engine::Async::Task<void> SendClientInputAsync(std::string, Network::Data::ClientInputData,
                                                   bool) override;
    void Dispose() override { ++disposeCalls; }
    int disposeCalls = 0;

private:
    std::shared_ptr<const Engine::Net::NakamaSession> session;
    std::shared_ptr<Engine::Net::NakamaSocket> socket;
    std::shared_ptr<InertWebSocket> webSocket;
    std::vector<std::pair<SocketReadySubscription, SocketReadyHandler>> socketReady;
    SocketReadySubscription nextSubscription = 1;
    Engine::Async::CompletionSource<bool> hangingAuthentication;
};

class FakeMatchEventHandler final : public Interfaces::IMatchEventHandler {
public:
    void PrepareForJoin(std::string matchId) override {
        preparedFor.push_back(matchId);
        if (onCall) {
            onCall("PrepareForJoin:" + matchId);
        }
    }
    void Initialize() override {
        ++initializeCalls;
        if (onCall) {
            onCall("Initialize");
        }
    }
    void Dispose() override {
        ++disposeCalls;
        if (onCall) {
            onCall("Dispose");
        }
    }
    std::vector<std::string> preparedFor;
    int initializeCalls = 0;
    int disposeCalls = 0;
    std::function<void(const std::string&)> onCall;
};

// Hands out whatever spawn manager the test sets.
class FixedSpawnManagerProvider final : public Interfaces::IPlayerSpawnManagerProvider {
public:
    Network::PlayerSpawnManager* Get() override { return manager; }
    bool IsAvailable() override { return manager != nullptr; }
    Network::PlayerSpawnManager* manager = nullptr;
};

class FakeMapReadyGate final : public Interfaces::IMapReadyGate {
public:
    bool IsReady() const override { return ready; }
    HandlerId AddOnReady(ReadyHandler handler) override {
        handlers.emplace_back(nextId, std::move(handler));
        return nextId++;
    }
    void RemoveOnReady(HandlerId id) override {
        std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
    }
    void Reset() override { ready = false; }
    void MarkReady() override {
        ready = true;
        const auto snapshot = handlers;
        for (const auto& entry : snapshot) {
            entry.second();
        }
    }
    Engine::Async::Task<void> WaitUntilReadyAsync() override;
    std::size_t HandlerCount() const { return handlers.size(); }

private:
    bool ready = false;
    std::vector<std::pair<HandlerId, ReadyHandler>> handlers;
    HandlerId nextId = 1;
};

// The two controllers of the player template, recording what the match layer hands them.
class FakeLocalController final : public Engine::Scene::Component, public Interfaces::ILocalPlayerController {
public:
    void OnServerUpdate(const Network::Data::PlayerPositionUpdate& update) override {
        updates.push_back(update);
    }
    std::vector<Network::Data::PlayerPositionUpdate> updates;
};

class FakeRemoteController final : public Engine::Scene::Component,
                                   public Interfaces::IRemotePlayerController {
public:
    struct Sync {
        Engine::Vector2 position;
        float health = 0.0f;
        Common::Items::WeaponTypes weaponType = Common::Items::WeaponTypes::None;
        bool isRunning = false;
    };

    void SetTargetPosition(Engine::Vector2, float) override {}
    void SetRunning(bool) override {}
    void SyncState(Engine::Vector2 position, float health, Common::Items::WeaponTypes weaponType,
                   bool isRunning, bool, bool, bool) override {
        syncs.push_back({position, health, weaponType, isRunning});
    }
    void OnPositionUpdate(const Network::Data::PlayerPositionUpdate& update) override {
        updates.push_back(update);
    }

    std::vector<Network::Data::PlayerPositionUpdate> updates;
    std::vector<Sync> syncs;
};

// A component that records the container it was injected with.
class InjectionProbe final : public Engine::Scene::Component {
public:
    void Inject(Engine::Di::Container& container) override { injectedWith = &container; }
    Engine::Di::Container* injectedWith = nullptr;
};

inline constexpr const char* TEST_PLAYER_TEMPLATE = "TestPlayer";

// Registers TEST_PLAYER_TEMPLATE: both controllers, a probe, and optionally a rigid body.
void RegisterTestPlayerTemplate(bool withBody = false);

}  // namespace MatchTests
