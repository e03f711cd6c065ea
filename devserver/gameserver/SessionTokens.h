#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Devserver::Nakama {

// What a session or refresh token says about its holder.
struct TokenClaims {
    std::string tokenId;                      // "tid"
    std::string userId;                       // "uid"
    std::string username;                     // "usn"
    std::map<std::string, std::string> vars;  // "vrs", only written when not empty
    std::int64_t expiresAt = 0;               // "exp", Unix seconds
    std::int64_t issuedAt = 0;                // "iat", Unix seconds
};

struct TokenPair {
    std::string token;
    std::string refreshToken;
};

// Issues and checks HS256 JWTs. Session and refresh tokens are signed with different secrets, so
// neither passes for the other. The secrets never leave this object. Not thread-safe by itself; the
// server uses it from its I/O thread only.
class SessionTokens final {
public:
    // unixClock gives Unix seconds now; empty reads the system clock.
    SessionTokens(std::string sessionSecret, std::string refreshSecret, std::int64_t sessionLifetimeSeconds,
                  std::int64_t refreshLifetimeSeconds, std::function<std::int64_t()> unixClock = {});

    // A new pair for the user; tokenId empty makes a new one. Both tokens share the token id.
    TokenPair Issue(const std::string& userId, const std::string& username,
                    const std::map<std::string, std::string>& vars, std::string tokenId = {}) const;

    // The claims of a well-formed, correctly signed, unexpired token; nullopt otherwise.
    std::optional<TokenClaims> VerifySession(std::string_view token) const;
    std::optional<TokenClaims> VerifyRefresh(std::string_view token) const;

private:
    std::string Sign(const TokenClaims& claims, const std::string& secret) const;
    std::optional<TokenClaims> Verify(std::string_view token, const std::string& secret) const;
    std::int64_t Now() const;

    std::string sessionSecret;
    std::string refreshSecret;
    std::int64_t sessionLifetimeSeconds;
    std::int64_t refreshLifetimeSeconds;
    std::function<std::int64_t()> unixClock;
};

}  // namespace Devserver::Nakama
