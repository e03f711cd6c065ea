#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::MatchEvents {

// Body of PLAYER_DIED: a player was killed.
struct PlayerDiedData {
    std::optional<std::string> user_id;
    std::optional<std::string> killer_id;
    std::int64_t timestamp = 0;
};

void from_json(const nlohmann::json& json, PlayerDiedData& data);

}  // namespace Network::MatchEvents
