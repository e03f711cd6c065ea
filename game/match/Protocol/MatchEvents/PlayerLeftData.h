#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::MatchEvents {

// Body of PLAYER_LEFT: a player left the match.
struct PlayerLeftData {
    std::optional<std::string> user_id;
    std::int64_t timestamp = 0;
};

void from_json(const nlohmann::json& json, PlayerLeftData& data);

}  // namespace Network::MatchEvents
