#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::MatchEvents {

// Body of PLAYER_JOINED: a player entered the match.
struct PlayerJoinedData {
    std::optional<std::string> user_id;
    std::optional<std::string> username;
    // World units.
    Engine::Vector2 position;
    std::int64_t timestamp = 0;
};

void from_json(const nlohmann::json& json, PlayerJoinedData& data);

}  // namespace Network::MatchEvents
