#pragma once
#include "engine/async/AsyncOwner.h"
#include "engine/async/Task.h"
#include "engine/net/IHttpTransport.h"
#include "engine/net/NakamaSessionKeeper.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Logging/ILogger.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace Network {
class IClientInputEncoder;
}

namespace Services {

// The game-server client. Its session is renewed before the token expires (see
// Engine::Net::NakamaSessionKeeper), so it stays signed in for the whole run. The endpoint (scheme, host,
// port) and the server key come from the endpoint settings; the key is never logged, nor is the session
// token. The device identifier, the account's only credential, is kept in the preferences under
// "nakama.deviceId" and written to logs only shortened. Main thread only; member coroutines stop with the
// service.
class NakamaService final : public Interfaces::INakamaService, public Engine::Async::AsyncOwner {
public:
    static constexpr std::string_view Tag = "NakamaService";
    static constexpr std::string_view DeviceIdPrefsKey = "nakama.deviceId";
    static constexpr double REQUEST_TIMEOUT_SECONDS = 10.0;
    static constexpr double CONNECT_TIMEOUT_SECONDS = 30.0;
    static constexpr const char* LANG_TAG = "en";
    static constexpr const char* MATCHES_COLLECTION = "matches";
    static constexpr std::int32_t CREATED_MATCH_MAX_PLAYERS = 4;

    // The application's form: calls go through an HTTP client of its own. A null logger is replaced
    // by a new GameLogger. inputEncoder writes binary CLIENT_INPUT; without one a binary input is
    // refused with an error. Throws when the client cannot be created.
    explicit NakamaService(std::shared_ptr<Logging::ILogger> logger,
                           std::shared_ptr<const Network::IClientInputEncoder> inputEncoder = nullptr);
    // Calls go through transport; sessionDef sets when the session is renewed and by which clock.
    NakamaService(std::shared_ptr<Logging::ILogger> logger,
                  std::shared_ptr<Engine::Net::IHttpTransport> transport,
                  Engine::Net::NakamaSessionKeeperDef sessionDef = {},
                  std::shared_ptr<const Network::IClientInputEncoder> inputEncoder = nullptr);
    ~NakamaService() override;
    NakamaService(const NakamaService&) = delete;
    NakamaService& operator=(const NakamaService&) = delete;

    std::shared_ptr<Engine::Net::NakamaClient> Client() const override { return client; }
    std::shared_ptr<const Engine::Net::NakamaSession> Session() const override { return session; }
    std::shared_ptr<Engine::Net::NakamaSocket> SocketClient() const override { return socketClient; }
    bool IsAuthenticated() const override;

    SocketReadySubscription AddOnSocketReady(SocketReadyHandler handler) override;
    void RemoveOnSocketReady(SocketReadySubscription subscription) override;

    Engine::Async::Task<bool> AuthenticateAsync() override;
    Engine::Async::Task<std::optional<std::string>> GetConfigAsync(std::string configType) override;
    Engine::Async::Task<void> SaveDataAsync(std::string collection, std::string key,
                                            std::string jsonData) override;
    Engine::Async::Task<std::optional<std::string>> LoadDataAsync(std::string collection,
                                                                  std::string key) override;
    Engine::Async::Task<std::optional<Engine::Net::NakamaMatch>> JoinMatchAsync(
        std::string matchId, std::optional<std::map<std::string, std::string>> metadata) override;
    Engine::Async::Task<bool> LeaveMatchAsync(std::string matchId) override;
    Engine::Async::Task<bool> CreateMatchAsync(std::string matchId, std::string mapName) override;
    Engine::Async::Task<std::vector<Network::MatchData>> GetAvailableMatchesAsync() override;
    Engine::Async::Task<std::optional<std::string>> CallRpcAsync(std::string rpcName,
                                                                 nlohmann::ordered_json payload) override;
    Engine::Async::Task<void> SendClientInputAsync(std::string matchId,
                                                   Network::Data::ClientInputData clientInput,
                                                   bool useBinaryProtocol) override;
    void Dispose() override;

    // The object form of the "get_available_matches" reply: {"matches": [...]}, the key in any letter case.
    struct MatchesResponse {
        std::vector<Network::MatchData> Matches;
    };

    // The form of a device identifier in log lines: its first eight characters.
    static std::string ShortDeviceId(std::string_view deviceId);

private:
    void InitializeClient();
    std::string GetOrCreateDeviceId();
    Engine::Async::Task<bool> AuthenticateInternalAsync();
    // Renews the session when its token is about to expire (never throws: a failure is logged and
    // the call that follows fails on its own); false when no session is left afterwards.
    Engine::Async::Task<bool> RenewSessionIfDueAsync();
    void InitializeSocket();
    Engine::Async::Task<void> ShutdownAsync();

    std::shared_ptr<Engine::Net::IHttpTransport> transport;
    Engine::Net::NakamaSessionKeeperDef sessionDef;
    std::shared_ptr<Engine::Net::NakamaClient> client;
    // Signs in and keeps the session renewed; made with the client.
    std::shared_ptr<Engine::Net::NakamaSessionKeeper> sessionKeeper;
    std::shared_ptr<Engine::Net::NakamaSocket> socketClient;
    std::shared_ptr<const Engine::Net::NakamaSession> session;  // the keeper's, renewed in place
    bool isShuttingDown = false;
    std::shared_ptr<Logging::ILogger> gameLogger;
    std::shared_ptr<const Network::IClientInputEncoder> inputEncoder;
    std::vector<std::pair<SocketReadySubscription, SocketReadyHandler>> onSocketReady;
    SocketReadySubscription nextSocketReadySubscription = 1;
    Engine::Async::Task<bool> authInFlight;  // invalid while no sign-in attempt runs
    // The storage version last read or written per object (owner, collection, key); "*" when the read
    // found none. A failed write leaves it: the server then decides whether that write landed.
    using StorageAddress = std::tuple<std::string, std::string, std::string>;
    std::map<StorageAddress, std::string> storageVersions;
};

}  // namespace Services
