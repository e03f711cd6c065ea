#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Devserver::Meta {

// A raid session: an accepted match of one player, and later its result.
struct RaidSession {
    std::string sessionId;
    std::string sessionToken;
    std::int32_t accountId = 0;
    std::string locationSlug;
    std::optional<std::int32_t> loadoutId;
    std::string matchId;                   // the game-server match the player was sent to
    std::optional<nlohmann::json> result;  // the raid result record, once the raid ended
};

// Raid sessions by id. Not thread-safe: the metaserver locks around it.
class RaidSessions {
public:
    const RaidSession& Add(RaidSession session);
    const RaidSession* Find(const std::string& sessionId) const;

    // Stores the result record of a session (its "session_id" set to the session's); false when the
    // session is unknown. A later result replaces an earlier one.
    bool RecordResult(const std::string& sessionId, nlohmann::json result);

private:
    std::map<std::string, RaidSession> sessions;
};

}  // namespace Devserver::Meta
