/*
 * Converts the loot-container messages between records and JSON. The two requests can be both
 * written and read, while the contents, their items and the updates are only read. One id ties the
 * messages together: an item's id from the contents goes out in a pickup request and comes back in
 * the update. Reading goes through ModelJson::Read, so a value of the wrong kind throws instead of
 * leaving a half-understood message.
 */
#pragma once
#include "game/backend/Interfaces/Models/ModelJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Models {

// The loot-container match messages, UTF-8 JSON bodies on the game-server socket.

// Opcode 102: asks for a container's contents.
struct InteractRequest {
    std::string container_id;
};

// Opcode 110: takes one item out of a container.
struct PickupRequest {
    std::string container_id;
    std::string loot_item_id;
};

struct ContainerLootItem {
    std::string id;  // the loot item id of PickupRequest and ContainerUpdate
    std::string item_slug;
    std::int32_t quantity = 0;
    std::string taken_by;
};

// Opcode 24: a container's contents.
struct ContainerContents {
    std::string container_id;
    // Empty when the message has no list or a null one, which differs from a container with an
    // empty list.
    std::optional<std::vector<ContainerLootItem>> items;
    bool is_locked = false;
    std::string required_key;
};

// Opcode 25: an item has been taken.
struct ContainerUpdate {
    std::string container_id;
    std::string loot_item_id;
    std::string taken_by;
};

inline void to_json(nlohmann::ordered_json& json, const InteractRequest& record) {
    // Starting from a fresh object drops whatever the value held before; indexing an array or a
    // string by key would throw.
    json = nlohmann::ordered_json::object();
    json["container_id"] = record.container_id;
}

inline void to_json(nlohmann::ordered_json& json, const PickupRequest& record) {
    json = nlohmann::ordered_json::object();
    // An ordered_json keeps insertion order, so the order of these assignments is the order of the
    // members in the message body.
    json["container_id"] = record.container_id;
    json["loot_item_id"] = record.loot_item_id;
}

inline void from_json(const nlohmann::json& json, InteractRequest& record) {
    ModelJson::Read(json, "container_id", record.container_id);
}

inline void from_json(const nlohmann::json& json, PickupRequest& record) {
    using ModelJson::Read;
    Read(json, "container_id", record.container_id);
    Read(json, "loot_item_id", record.loot_item_id);
}

inline void from_json(const nlohmann::json& json, ContainerLootItem& record) {
    using ModelJson::Read;
    Read(json, "id", record.id);
    Read(json, "item_slug", record.item_slug);
    Read(json, "quantity", record.quantity);
    Read(json, "taken_by", record.taken_by);
}

// A message without "is_locked" leaves the container unlocked, since the field starts as false.
inline void from_json(const nlohmann::json& json, ContainerContents& record) {
    using ModelJson::Read;
    Read(json, "container_id", record.container_id);
    Read(json, "items", record.items);
    Read(json, "is_locked", record.is_locked);
    Read(json, "required_key", record.required_key);
}

inline void from_json(const nlohmann::json& json, ContainerUpdate& record) {
    using ModelJson::Read;
    Read(json, "container_id", record.container_id);
    Read(json, "loot_item_id", record.loot_item_id);
    Read(json, "taken_by", record.taken_by);
}

}  // namespace Models
