/*
 * Issues and checks signed tokens of three base64url segments: header, payload and signature.
 * Issue fills one set of claims and signs it twice, with a different expiry and secret each time.
 * Verify works in the opposite direction: it checks the shape and signature first, and only then
 * decodes the JSON, reads the claims and tests the expiry. Nothing is stored per token, so
 * validity rests on the secret and the clock alone.
 */
#include "devserver/gameserver/SessionTokens.h"

#include "devserver/gameserver/Encoding.h"
#include "engine/core/Base64.h"
#include "engine/core/Uuid.h"

#include <nlohmann/json.hpp>

namespace Devserver::Nakama {
namespace {

std::optional<std::string> DecodeSegment(std::string_view segment) {
    std::string text(segment);
    // The URL-safe decoder accepts missing padding.
    return Engine::Base64::DecodeToString(text);
}

}  // namespace

SessionTokens::SessionTokens(std::string sessionSecretValue, std::string refreshSecretValue,
                             std::int64_t sessionLifetime, std::int64_t refreshLifetime,
                             std::function<std::int64_t()> clock)
    : sessionSecret(std::move(sessionSecretValue)),
      refreshSecret(std::move(refreshSecretValue)),
      sessionLifetimeSeconds(sessionLifetime),
      refreshLifetimeSeconds(refreshLifetime),
      unixClock(std::move(clock)) {}

// Both issuing and expiry checks read the time here, so a supplied clock moves them together.
std::int64_t SessionTokens::Now() const {
    return unixClock ? unixClock() : Encoding::NowUnixSeconds();
}

TokenPair SessionTokens::Issue(const std::string& userId, const std::string& username,
                               const std::map<std::string, std::string>& vars, std::string tokenId) const {
    TokenClaims claims;
    claims.tokenId = tokenId.empty() ? Engine::Uuid::NewV4() : std::move(tokenId);
    claims.userId = userId;
    claims.username = username;
    claims.vars = vars;
    // The clock is read once, so both tokens carry the same issue time. At 1000, with lifetimes of
    // 60 and 3600 seconds, the session token expires at 1060 and the refresh token at 4600.
    claims.issuedAt = Now();
    claims.expiresAt = claims.issuedAt + sessionLifetimeSeconds;
    TokenPair pair;
    pair.token = Sign(claims, sessionSecret);
    // Only the expiry changes between the two signatures; the token id, user and vars carry over.
    claims.expiresAt = claims.issuedAt + refreshLifetimeSeconds;
    pair.refreshToken = Sign(claims, refreshSecret);
    return pair;
}

std::optional<TokenClaims> SessionTokens::VerifySession(std::string_view token) const {
    return Verify(token, sessionSecret);
}

std::optional<TokenClaims> SessionTokens::VerifyRefresh(std::string_view token) const {
    return Verify(token, refreshSecret);
}

std::string SessionTokens::Sign(const TokenClaims& claims, const std::string& secret) const {
    // Claim order follows the server's own tokens: tid, uid, usn, vrs, exp, iat.
    nlohmann::ordered_json payload;
    payload["tid"] = claims.tokenId;
    payload["uid"] = claims.userId;
    payload["usn"] = claims.username;
    // Left out when empty; Verify then leaves the vars empty too, so the claims survive the round
    // trip.
    if (!claims.vars.empty()) {
        payload["vrs"] = claims.vars;
    }
    payload["exp"] = claims.expiresAt;
    payload["iat"] = claims.issuedAt;
    // The signature covers the encoded text of both segments including the dot, which is exactly
    // what Verify cuts out of a received token.
    const std::string signingInput = Engine::Base64::UrlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." +
                                     Engine::Base64::UrlEncode(payload.dump());
    return signingInput + "." + Engine::Base64::UrlEncode(Encoding::HmacSha256(secret, signingInput));
}

std::optional<TokenClaims> SessionTokens::Verify(std::string_view token, const std::string& secret) const {
    const std::size_t firstDot = token.find('.');
    if (firstDot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t secondDot = token.find('.', firstDot + 1);
    // Exactly two dots are required: "a.b" and "a.b.c.d" are both refused.
    if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view signingInput = token.substr(0, secondDot);
    // Computed over the text as received, not over JSON written out again, so key order and
    // spacing in the payload cannot affect the result. The comparison is between encoded
    // signatures, so the received one is never decoded.
    const std::string expected = Engine::Base64::UrlEncode(Encoding::HmacSha256(secret, signingInput));
    if (!Encoding::ConstantTimeEquals(expected, token.substr(secondDot + 1))) {
        return std::nullopt;
    }
    const auto headerText = DecodeSegment(token.substr(0, firstDot));
    const auto payloadText = DecodeSegment(token.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!headerText || !payloadText) {
        return std::nullopt;
    }
    // Parsing does not throw here; malformed text gives a discarded value, which fails the object
    // test below.
    const auto header = nlohmann::json::parse(*headerText, nullptr, false);
    const auto payload = nlohmann::json::parse(*payloadText, nullptr, false);
    if (!header.is_object() || !payload.is_object() || header.value("alg", "") != "HS256") {
        return std::nullopt;
    }
    TokenClaims claims;
    // A missing claim takes its default, but one of the wrong type, such as a number for "uid" or
    // a vars entry that is not a string, throws. The catch turns that into an ordinary refusal.
    try {
        claims.tokenId = payload.value("tid", "");
        claims.userId = payload.value("uid", "");
        claims.username = payload.value("usn", "");
        claims.expiresAt = payload.value("exp", std::int64_t{0});
        claims.issuedAt = payload.value("iat", std::int64_t{0});
        if (payload.contains("vrs")) {
            claims.vars = payload.at("vrs").get<std::map<std::string, std::string>>();
        }
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    // A token is already expired in the second its expiry names: with 1060 it passes at 1059 and
    // fails at 1060. A missing "exp" reads as 0 and so counts as long expired.
    if (claims.userId.empty() || claims.expiresAt <= Now()) {
        return std::nullopt;
    }
    return claims;
}

}  // namespace Devserver::Nakama
