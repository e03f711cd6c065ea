/*
 * Builds a session from its token texts by decoding their JWT payloads. Restore does all the
 * reading, through ReadPayload for the JSON and ReadTime and ReadText for single claims. Update
 * goes through Restore again, so the fields taken from a token change together with it.
 */
#include "engine/net/NakamaSession.h"

#include "engine/core/Base64.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>

namespace Engine::Net {
namespace {

// The JSON payload of a JWT: the text between the first and second dot, base64url without padding.
std::optional<nlohmann::json> ReadPayload(const std::string& token) {
    // For "aaa.bbb.ccc" first is 3 and second is 7, so the substr below takes 3 characters from
    // index 4: "bbb". A token with fewer than two dots has no payload.
    const std::size_t first = token.find('.');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t second = token.find('.', first + 1);
    if (second == std::string::npos) {
        return std::nullopt;
    }
    const auto bytes = Engine::Base64::Decode(std::string_view(token).substr(first + 1, second - first - 1));
    if (!bytes) {
        return std::nullopt;
    }
    nlohmann::json payload = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!payload.is_object()) {
        return std::nullopt;
    }
    return payload;
}

// Reads a time claim in whole seconds, with 0 standing for missing, mistyped or out of range.
std::int64_t ReadTime(const nlohmann::json& payload, const char* claim) {
    const auto found = payload.find(claim);
    if (found == payload.end() || !found->is_number()) {
        return 0;
    }
    // Must come before the is_number_integer test, which is also true for unsigned values and
    // would let one above the int64 maximum through to a wrapping conversion.
    if (found->is_number_unsigned()) {
        const auto seconds = found->get<std::uint64_t>();
        return seconds <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(seconds)
                   : 0;
    }
    if (found->is_number_integer()) {
        return found->get<std::int64_t>();
    }
    // A time beyond the int64 range reads as none: the cast would be undefined.
    const double seconds = found->get<double>();
    // 2^63 is exact as a double while the int64 maximum is not, hence the strict comparison. A
    // time such as 1.7e9 passes and becomes 1700000000.
    constexpr double LIMIT = 0x1p63;
    return seconds > -LIMIT && seconds < LIMIT ? static_cast<std::int64_t>(seconds) : 0;
}

std::string ReadText(const nlohmann::json& payload, const char* claim) {
    const auto found = payload.find(claim);
    return found != payload.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

NakamaSession NakamaSession::Restore(std::string token, std::string refresh, bool wasCreated) {
    const std::optional<nlohmann::json> payload = ReadPayload(token);
    if (!payload) {
        throw std::invalid_argument("The session token is not a readable JWT");
    }
    NakamaSession session;
    session.userId = ReadText(*payload, "uid");
    session.username = ReadText(*payload, "usn");
    session.expireTime = ReadTime(*payload, "exp");
    if (const auto found = payload->find("vrs"); found != payload->end() && found->is_object()) {
        for (const auto& [key, value] : found->items()) {
            // A variable whose value is not a string is dropped without failing the session.
            if (value.is_string()) {
                session.vars.emplace(key, value.get<std::string>());
            }
        }
    }
    // Unlike the session token, an unreadable or empty refresh token is no error;
    // refreshExpireTime then keeps its initial value.
    if (const std::optional<nlohmann::json> refreshPayload = ReadPayload(refresh)) {
        session.refreshExpireTime = ReadTime(*refreshPayload, "exp");
    }
    // The tokens are moved only now, after their payloads have been read.
    session.authToken = std::move(token);
    session.refreshToken = std::move(refresh);
    session.created = wasCreated;
    return session;
}

void NakamaSession::Update(std::string token, std::string refresh) {
    // Restore works on a separate object, so when it throws for an unreadable token this session
    // stays as it was. Passing created carries the flag over the renewal.
    NakamaSession renewed = Restore(std::move(token), std::move(refresh), created);
    *this = std::move(renewed);
}

bool NakamaSession::IsExpired() const {
    // Counts seconds since the Unix epoch, the unit of the JWT "exp" claim, which needs the system
    // clock and not a steady one.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return IsExpiredAt(now.count());
}

}  // namespace Engine::Net
