/*
 * Turns the metaserver's loadout JSON into nested records. Conversion starts at the list reply and
 * goes down through loadouts and their items to the item descriptions, each record being filled by
 * its own from_json through ModelJson::Read. A value of the wrong kind at any depth throws, so a
 * reply is either read as a whole or rejected.
 */
#pragma once
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Models {

// The description of an item kind as the stash and the loadouts carry it.
struct StashItemInfo {
    std::string name;
    std::string slug;
    std::string rarity;
    std::string category;
    bool is_losable_on_death = false;
    std::string icon_url;
};

struct LoadoutItemInfo {
    std::int32_t item_id = 0;
    std::int32_t quantity = 0;
    std::string slot;
    // Optional, so an entry sent without a description can be told from one whose description has
    // empty fields.
    std::optional<StashItemInfo> item;
};

// One loadout of GET "/loadouts"; its `id` is sent as "loadout_id" with a queue request.
struct LoadoutInfo {
    std::int32_t id = 0;
    std::string name;
    // Empty when the list is missing or null, which differs from a loadout with an empty list.
    std::optional<std::vector<LoadoutItemInfo>> items;
};

struct LoadoutListResponse {
    std::optional<std::vector<LoadoutInfo>> data;
};

// StashItem uses this converter too, so a key changed here changes how the stash is read.
inline void from_json(const nlohmann::json& json, StashItemInfo& record) {
    using ModelJson::Read;
    Read(json, "name", record.name);
    Read(json, "slug", record.slug);
    Read(json, "rarity", record.rarity);
    Read(json, "category", record.category);
    Read(json, "is_losable_on_death", record.is_losable_on_death);
    Read(json, "icon_url", record.icon_url);
}

inline void from_json(const nlohmann::json& json, LoadoutItemInfo& record) {
    using ModelJson::Read;
    Read(json, "item_id", record.item_id);
    Read(json, "quantity", record.quantity);
    Read(json, "slot", record.slot);
    Read(json, "item", record.item);
}

inline void from_json(const nlohmann::json& json, LoadoutInfo& record) {
    using ModelJson::Read;
    Read(json, "id", record.id);
    Read(json, "name", record.name);
    Read(json, "items", record.items);
}

inline void from_json(const nlohmann::json& json, LoadoutListResponse& record) {
    ModelJson::Read(json, "data", record.data);
}

}  // namespace Models
