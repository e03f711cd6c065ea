#pragma once
#include "engine/core/Math.h"
#include "game/match/Protocol/Data/UserId.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::Data {

// One player of a world snapshot.
struct PlayerSnapshotData {
    std::optional<UserId> user_id;
    // Carried, not used by the client.
    std::optional<std::string> username;
    // World units.
    Engine::Vector2 position;
    float health = 0.0f;
    // A WeaponTypes value.
    std::int32_t weapon_type = 0;
    bool is_running = false;
    bool is_attacking = false;
    bool is_using = false;
    bool is_working = false;
};

void to_json(nlohmann::ordered_json& json, const PlayerSnapshotData& data);
void from_json(const nlohmann::json& json, PlayerSnapshotData& data);

}  // namespace Network::Data
