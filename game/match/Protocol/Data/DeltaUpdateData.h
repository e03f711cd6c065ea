#pragma once
#include "game/match/Protocol/Data/PlayerPositionUpdate.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Network::Data {

// Body of DELTA_UPDATE: the authoritative state of the players that changed.
struct DeltaUpdateData {
    // The server's time stamp of the update; carried, not interpreted.
    std::int64_t timestamp = 0;
    // Null makes the whole update invalid.
    std::optional<std::vector<PlayerPositionUpdate>> players;

    // Compact JSON of every field, for error lines.
    std::string ToJson() const;
    // As ReadJsonBody, with null text giving a fresh record.
    static DeltaUpdateData FromJson(std::string_view json);
};

void to_json(nlohmann::ordered_json& json, const DeltaUpdateData& data);
void from_json(const nlohmann::json& json, DeltaUpdateData& data);

}  // namespace Network::Data
