#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Engine::Net {

// A game-server session: the session token and refresh token the server issued, and what their JWT
// payloads say. The signature cannot be checked here (its key is the server's secret).
class NakamaSession final {
public:
    NakamaSession() = default;

    // Reads both tokens' payloads. Throws std::invalid_argument when the session token is not a JWT
    // with a readable payload; a refresh token that cannot be read leaves its expiry at 0. The
    // message never contains a token.
    static NakamaSession Restore(std::string token, std::string refreshToken, bool created);

    // Takes the tokens of a refresh or a new sign-in in place of the held ones, so that whoever holds
    // this session goes on with the new tokens; Created stays. Throws as Restore does, and then
    // changes nothing.
    void Update(std::string token, std::string refreshToken);

    const std::string& AuthToken() const { return authToken; }
    const std::string& RefreshToken() const { return refreshToken; }
    // Whether the sign-in that produced this session created the account.
    bool Created() const { return created; }
    const std::string& UserId() const { return userId; }
    const std::string& Username() const { return username; }
    // Unix seconds; 0 when the token carries no expiry.
    std::int64_t ExpireTime() const { return expireTime; }
    std::int64_t RefreshExpireTime() const { return refreshExpireTime; }
    const std::map<std::string, std::string>& Vars() const { return vars; }

    // Whether the session token has expired at the given Unix time, or now.
    bool IsExpiredAt(std::int64_t unixSeconds) const { return expireTime < unixSeconds; }
    bool IsExpired() const;
    bool IsRefreshExpiredAt(std::int64_t unixSeconds) const { return refreshExpireTime < unixSeconds; }

private:
    std::string authToken;
    std::string refreshToken;
    bool created = false;
    std::string userId;
    std::string username;
    std::int64_t expireTime = 0;
    std::int64_t refreshExpireTime = 0;
    std::map<std::string, std::string> vars;
};

}  // namespace Engine::Net
