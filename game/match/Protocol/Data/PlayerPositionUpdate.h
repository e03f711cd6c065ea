#pragma once
#include "engine/core/Math.h"
#include "game/match/Protocol/Data/UserId.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::Data {

// One player of a delta update: the server's authoritative state of that player.
struct PlayerPositionUpdate {
    // The player's game-server user id; null when the message has none.
    std::optional<UserId> user_id;
    // The last CLIENT_INPUT sequence number the server has applied for this player.
    std::uint32_t sequence_number = 0;
    // World units.
    Engine::Vector2 position;
    // World units per second.
    Engine::Vector2 velocity;
    bool is_running = false;
    bool is_attacking = false;
    bool is_using = false;
    bool is_working = false;
    // The server's time; carried, not interpreted.
    std::int64_t server_time = 0;
};

void to_json(nlohmann::ordered_json& json, const PlayerPositionUpdate& data);
void from_json(const nlohmann::json& json, PlayerPositionUpdate& data);

}  // namespace Network::Data
