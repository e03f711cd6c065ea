#pragma once
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Models {

// One location of GET "/locations". Texts read as empty when the reply leaves them out or sends
// null; `slug` is the location's key (map lookup, matchmaking queue), compared exactly.
struct GameLocationInfo {
    std::int32_t id = 0;
    std::string name;
    std::string slug;
    std::string description;
    std::string type;  // one of the GameLocationType names
    std::string subtype;
    std::int32_t min_level = 0;
    std::int32_t max_players = 0;
    std::string image_url;
    bool is_available = false;
    bool is_active = false;
};

// The reply of GET "/locations"; `data` is empty (not an empty list) when the reply has none.
struct LocationListResponse {
    std::optional<std::vector<GameLocationInfo>> data;
};

inline void from_json(const nlohmann::json& json, GameLocationInfo& record) {
    using ModelJson::Read;
    Read(json, "id", record.id);
    Read(json, "name", record.name);
    Read(json, "slug", record.slug);
    Read(json, "description", record.description);
    Read(json, "type", record.type);
    Read(json, "subtype", record.subtype);
    Read(json, "min_level", record.min_level);
    Read(json, "max_players", record.max_players);
    Read(json, "image_url", record.image_url);
    Read(json, "is_available", record.is_available);
    Read(json, "is_active", record.is_active);
}

inline void from_json(const nlohmann::json& json, LocationListResponse& record) {
    ModelJson::Read(json, "data", record.data);
}

}  // namespace Models
