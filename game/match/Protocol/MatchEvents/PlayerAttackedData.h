#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::MatchEvents {

// Body of PLAYER_ATTACKED: a player attacked.
struct PlayerAttackedData {
    std::optional<std::string> user_id;
    // World units.
    Engine::Vector2 target_position;
    // A WeaponTypes value.
    std::int32_t weapon_type = 0;
    float damage = 0.0f;
    std::int64_t timestamp = 0;
};

void from_json(const nlohmann::json& json, PlayerAttackedData& data);

}  // namespace Network::MatchEvents
