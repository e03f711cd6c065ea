#pragma once
#include "engine/async/AsyncOwner.h"
#include "engine/async/Task.h"
#include "engine/net/IHttpTransport.h"
#include "game/backend/Interfaces/IMetaserverService.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Services {

// The metaserver client. The token lives in the platform's credential store under "metaserver.token"
// (never in the preferences, never in a log line); the user id in the preferences under
// "metaserver.userId". Both are read once at construction, written by a successful sign-in and
// removed by sign-out or a 401 reply. The base URL is read from the endpoint settings at every
// request. Main thread only; member coroutines stop with the service.
class MetaserverService final : public Interfaces::IMetaserverService, public Engine::Async::AsyncOwner {
public:
    static constexpr std::string_view Tag = "MetaserverService";
    static constexpr std::string_view TokenPrefsKey = "metaserver.token";
    static constexpr std::string_view UserIdPrefsKey = "metaserver.userId";
    static constexpr double REQUEST_TIMEOUT_SECONDS = 10.0;
    // The longest token a sign-in reply may hand over; a longer one fails the sign-in.
    static constexpr std::size_t MAX_TOKEN_LENGTH = 4096;
    // The most of an error reply's "message" that `Error` keeps, in code points; the rest is cut.
    static constexpr std::size_t MAX_ERROR_MESSAGE_LENGTH = 300;

    // Sends through an HTTP client of its own.
    MetaserverService();
    // Sends through transport, each request with the given whole-transfer time-out.
    explicit MetaserverService(std::shared_ptr<Engine::Net::IHttpTransport> transport,
                               double requestTimeoutSeconds = REQUEST_TIMEOUT_SECONDS);
    ~MetaserverService() override;
    MetaserverService(const MetaserverService&) = delete;
    MetaserverService& operator=(const MetaserverService&) = delete;

    bool IsAuthenticated() const override { return !token.empty(); }
    const std::string& Token() const override { return token; }
    const std::optional<std::string>& UserId() const override { return userId; }

    Engine::Async::Task<Interfaces::MetaserverResponse> RegisterAsync(std::string email, std::string password,
                                                                      std::string username) override;
    Engine::Async::Task<Interfaces::MetaserverResponse> LoginAsync(std::string email,
                                                                   std::string password) override;
    Engine::Async::Task<Interfaces::MetaserverResponse> GuestAsync() override;
    Engine::Async::Task<Interfaces::MetaserverResponse> GamepushAsync(std::string gamepushToken,
                                                                      std::string platform) override;
    Engine::Async::Task<Interfaces::MetaserverResponse> RefreshTokenAsync() override;
    Engine::Async::Task<bool> LogoutAsync() override;

    Engine::Async::Task<Interfaces::MetaserverResponse> GetAsync(std::string path) override;
    Engine::Async::Task<Interfaces::MetaserverResponse> PostAsync(
        std::string path, std::optional<nlohmann::ordered_json> body = std::nullopt) override;
    Engine::Async::Task<Interfaces::MetaserverResponse> PutAsync(
        std::string path, std::optional<nlohmann::ordered_json> body = std::nullopt) override;
    Engine::Async::Task<Interfaces::MetaserverResponse> PatchAsync(
        std::string path, std::optional<nlohmann::ordered_json> body = std::nullopt) override;
    Engine::Async::Task<Interfaces::MetaserverResponse> DeleteAsync(std::string path) override;

private:
    // How a sign-in reply's account relates to the one already held.
    enum class SignInKind {
        NewAccount,   // register, login, guest, platform token: possibly another account
        SameAccount,  // refresh: the account of the token it was sent with
    };

    // One request through the pipeline; never throws.
    Engine::Async::Task<Interfaces::MetaserverResponse> SendRequestAsync(
        std::string method, std::string path, std::optional<nlohmann::ordered_json> body, bool authenticated);
    // A sign-in call: the request, then the reply's token taken into use. A reply that succeeds
    // without a usable token is turned into a failure.
    Engine::Async::Task<Interfaces::MetaserverResponse> SignInAsync(
        std::string path, std::optional<nlohmann::ordered_json> body, bool authenticated, SignInKind kind);
    // Takes the token and user id of a sign-in reply into use and stores them. False, with the reason
    // in failure and nothing changed, when the reply holds no token or cannot be read.
    bool ExtractAndStoreToken(const Interfaces::MetaserverResponse& response, SignInKind kind,
                              std::string& failure);
    void ClearToken();

    std::shared_ptr<Engine::Net::IHttpTransport> transport;
    double requestTimeoutSeconds;
    std::string token;
    std::optional<std::string> userId;
};

}  // namespace Services
