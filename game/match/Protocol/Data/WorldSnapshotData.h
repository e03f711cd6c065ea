#pragma once
#include "game/match/Protocol/Data/PlayerSnapshotData.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Network::Data {

// Body of WORLD_SNAPSHOT: the whole set of players of the match.
struct WorldSnapshotData {
    std::optional<std::string> match_id;
    std::optional<std::string> game_state;
    // Null makes the snapshot invalid.
    std::optional<std::vector<PlayerSnapshotData>> players;
    // Written only to a network debug line.
    std::int32_t player_count = 0;
    // The server tick, written only to a network debug line.
    std::int64_t tick = 0;
    // Carried, not interpreted.
    std::int64_t timestamp = 0;

    // Compact JSON of every field, for error lines.
    std::string ToJson() const;
    // As ReadJsonBody, with null text giving a fresh record.
    static WorldSnapshotData FromJson(std::string_view json);
};

void to_json(nlohmann::ordered_json& json, const WorldSnapshotData& data);
void from_json(const nlohmann::json& json, WorldSnapshotData& data);

}  // namespace Network::Data
