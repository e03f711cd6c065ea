/*
 * Turns a reply text into a JoinMatchResponse by reading the known keys over a record that starts
 * at its defaults.
 */
#include "game/match/Services/JoinMatchResponse.h"

#include "game/match/Services/ReplyJson.h"

#include <nlohmann/json.hpp>

namespace Services {

std::optional<JoinMatchResponse> JoinMatchResponse::Parse(std::string_view text) {
    const auto json = ReplyJson::ParseObject(text, "JoinMatchResponse");
    if (!json) {
        return std::nullopt;
    }
    JoinMatchResponse response;
    ReplyJson::Read(*json, "success", response.success);
    // Built only for a non-null value, so a caller can tell a reply without a match from a match
    // with empty fields.
    if (const auto it = json->find("match_data"); it != json->end() && !it->is_null()) {
        Network::MatchData data;
        from_json(*it, data);
        response.match_data = std::move(data);
    }
    ReplyJson::Read(*json, "player_count", response.player_count);
    ReplyJson::Read(*json, "error", response.error);
    return response;
}

}  // namespace Services
