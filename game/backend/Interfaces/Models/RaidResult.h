/*
 * Reads the result of a raid from the metaserver's JSON. The reply's converter reads the raid
 * under "data", which in turn reads its lists of gained and lost items, each element through its
 * own from_json.
 */
#pragma once
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Models {

struct LootGainedItem {
    std::string item_slug;
    std::string item_name;
    std::int32_t quantity = 0;
};

struct ItemLostInfo {
    std::int32_t stash_id = 0;
    std::string item_name;
};

// The outcome of one raid. `outcome` is "extracted" or "died"; any other value is shown as missing
// in action.
struct RaidResult {
    std::string session_id;
    std::string outcome;
    std::int32_t kills = 0;
    std::int32_t xp_gained = 0;
    std::int32_t coins_gained = 0;
    // Both lists are optional, so a list that was not sent can be told from one that was sent
    // empty.
    std::optional<std::vector<LootGainedItem>> loot_gained;
    std::optional<std::vector<ItemLostInfo>> items_lost;
};

// The reply of GET "/results/" + session id.
struct RaidResultResponse {
    // Empty when the reply has no "data" or a null one, so a missing result is not mistaken for a
    // raid with zero kills.
    std::optional<RaidResult> data;
};

inline void from_json(const nlohmann::json& json, LootGainedItem& record) {
    using ModelJson::Read;
    Read(json, "item_slug", record.item_slug);
    Read(json, "item_name", record.item_name);
    Read(json, "quantity", record.quantity);
}

inline void from_json(const nlohmann::json& json, ItemLostInfo& record) {
    using ModelJson::Read;
    Read(json, "stash_id", record.stash_id);
    Read(json, "item_name", record.item_name);
}

// A reply with only "outcome": "died" and "kills": 3 gives kills 3, xp_gained 0 and coins_gained
// 0, with both lists empty.
inline void from_json(const nlohmann::json& json, RaidResult& record) {
    using ModelJson::Read;
    Read(json, "session_id", record.session_id);
    Read(json, "outcome", record.outcome);
    Read(json, "kills", record.kills);
    Read(json, "xp_gained", record.xp_gained);
    Read(json, "coins_gained", record.coins_gained);
    Read(json, "loot_gained", record.loot_gained);
    Read(json, "items_lost", record.items_lost);
}

inline void from_json(const nlohmann::json& json, RaidResultResponse& record) {
    ModelJson::Read(json, "data", record.data);
}

}  // namespace Models
