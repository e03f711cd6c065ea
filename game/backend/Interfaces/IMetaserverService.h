#pragma once
#include "engine/async/Task.h"
#include "game/backend/Interfaces/MetaserverResponse.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Interfaces {

// The one client of the metaserver REST service. Holds the bearer token and the metaserver user id
// across runs, sends the token with authenticated calls, and forgets the sign-in when the server
// answers 401. No operation throws: each ends in a MetaserverResponse (or false for LogoutAsync).
// Main thread only; calls may overlap, each reading the token when it builds its request.
class IMetaserverService {
public:
    virtual ~IMetaserverService() = default;

    // A token is held.
    virtual bool IsAuthenticated() const = 0;
    // The bearer token; empty when signed out.
    virtual const std::string& Token() const = 0;
    // The metaserver user id as decimal digits; empty when signed out or unknown.
    virtual const std::optional<std::string>& UserId() const = 0;

    // The sign-in calls. Success only when the reply carried a token, which is then held and stored.
    virtual Engine::Async::Task<MetaserverResponse> RegisterAsync(std::string email, std::string password,
                                                                  std::string username) = 0;
    virtual Engine::Async::Task<MetaserverResponse> LoginAsync(std::string email, std::string password) = 0;
    virtual Engine::Async::Task<MetaserverResponse> GuestAsync() = 0;
    virtual Engine::Async::Task<MetaserverResponse> GamepushAsync(std::string gamepushToken,
                                                                  std::string platform) = 0;
    virtual Engine::Async::Task<MetaserverResponse> RefreshTokenAsync() = 0;
    // Signs out on the server, then forgets the sign-in whatever the outcome; the call's Success.
    virtual Engine::Async::Task<bool> LogoutAsync() = 0;

    // One request to base URL + path (path begins with "/"), with the token when one is held.
    // A body, when given, is sent as UTF-8 JSON with Content-Type "application/json"; without one
    // there is neither body nor Content-Type.
    virtual Engine::Async::Task<MetaserverResponse> GetAsync(std::string path) = 0;
    virtual Engine::Async::Task<MetaserverResponse> PostAsync(
        std::string path, std::optional<nlohmann::ordered_json> body = std::nullopt) = 0;
    virtual Engine::Async::Task<MetaserverResponse> PutAsync(
        std::string path, std::optional<nlohmann::ordered_json> body = std::nullopt) = 0;
    virtual Engine::Async::Task<MetaserverResponse> PatchAsync(
        std::string path, std::optional<nlohmann::ordered_json> body = std::nullopt) = 0;
    virtual Engine::Async::Task<MetaserverResponse> DeleteAsync(std::string path) = 0;
};

}  // namespace Interfaces
