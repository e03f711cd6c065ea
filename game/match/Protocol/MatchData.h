#pragma once
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Network {

// The description of one match as the game server lists it and answers a join with. Its JSON
// keys ("match_id", "map_name", ...) differ from the member names.
struct MatchData {
    std::optional<std::string> MatchId = std::string();
    std::optional<std::string> MapName = std::string();
    std::int32_t MaxPlayers = 4;
    std::int32_t CurrentPlayers = 0;
    std::vector<std::string> PlayerIds;
    // When the record was made, or the server's "created_at" (UTC).
    std::chrono::system_clock::time_point CreatedAt = std::chrono::system_clock::now();
    bool IsActive = true;
    std::optional<std::string> GameState;
    std::optional<std::string> GameMode;

    MatchData() = default;
    MatchData(std::string matchId, std::string mapName, std::int32_t maxPlayers);

    // Compact JSON keyed by the member names ("MatchId", "MapName", ...), without CreatedAt.
    std::string ToJson() const;

    // Reads one record by its JSON keys. Any failure writes two console errors (the reason, then
    // the text) and gives a fresh record; so does the text null, without the errors.
    static MatchData FromJson(std::string_view json);
};

// Reading by the JSON keys, for replies that carry match records. "created_at" is an ISO 8601
// date and time ("2024-05-01T12:30:00Z", fractions of a second and a UTC offset allowed; without
// an offset the time is UTC); "player_ids" of null reads as an empty list. Throws std::exception
// for values that do not fit.
void from_json(const nlohmann::json& json, MatchData& data);

}  // namespace Network
