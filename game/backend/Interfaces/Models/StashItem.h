/*
 * Reads the player's stash from the metaserver's JSON, a list of stacks under "data". The
 * description of each stack's item is the same record that the loadouts use, so both share one
 * converter.
 */
#pragma once
#include "game/backend/Interfaces/Models/LoadoutInfo.h"
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Models {

// One stack of the player's stash. `container_id` is empty for JSON null, which differs from 0.
struct StashItem {
    std::int32_t id = 0;
    std::int32_t item_id = 0;
    std::optional<std::int32_t> container_id;
    std::optional<StashItemInfo> item;
    std::int32_t quantity = 0;
    float condition = 0.0f;
    bool is_listed_on_flea = false;
    bool is_locked = false;
};

struct StashResponse {
    // Empty when the reply has no list, which differs from a stash with nothing in it.
    std::optional<std::vector<StashItem>> data;
};

inline void from_json(const nlohmann::json& json, StashItem& record) {
    using ModelJson::Read;
    Read(json, "id", record.id);
    Read(json, "item_id", record.item_id);
    // Read into an optional, so a "container_id" of 0 gives a value of 0 and not an empty one.
    Read(json, "container_id", record.container_id);
    Read(json, "item", record.item);
    Read(json, "quantity", record.quantity);
    Read(json, "condition", record.condition);
    Read(json, "is_listed_on_flea", record.is_listed_on_flea);
    Read(json, "is_locked", record.is_locked);
}

inline void from_json(const nlohmann::json& json, StashResponse& record) {
    ModelJson::Read(json, "data", record.data);
}

}  // namespace Models
