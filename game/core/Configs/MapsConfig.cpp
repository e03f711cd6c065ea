/*
 * Fills the map structures from parsed JSON, from the document down through maps and spawn points
 * to positions. nlohmann::json finds these from_json overloads by argument-dependent lookup, so
 * they have to stay in the namespace of the types they fill. Each one calls RequireObject before
 * reading keys, so that a node of the wrong kind is reported under its type name.
 */
#include "game/core/Configs/MapsConfig.h"

#include "game/core/Configs/JsonFields.h"

namespace Configs {

void from_json(const nlohmann::json& json, Position& position) {
    JsonFields::RequireObject(json, "Position");
    JsonFields::Read(json, "x", position.x);
    JsonFields::Read(json, "y", position.y);
    JsonFields::Read(json, "z", position.z);
}

void from_json(const nlohmann::json& json, SpawnPoint& point) {
    JsonFields::RequireObject(json, "SpawnPoint");
    JsonFields::Read(json, "position", point.position);
    JsonFields::Read(json, "rotation", point.rotation);
}

void from_json(const nlohmann::json& json, MapData& map) {
    JsonFields::RequireObject(json, "MapData");
    JsonFields::Read(json, "map_id", map.mapId);
    JsonFields::Read(json, "name", map.name);
    JsonFields::Read(json, "description", map.description);
    JsonFields::Read(json, "size", map.size);
    JsonFields::Read(json, "max_players", map.maxPlayers);
    JsonFields::Read(json, "spawn_points", map.spawnPoints);
}

void from_json(const nlohmann::json& json, MapsConfig& config) {
    JsonFields::RequireObject(json, "MapsConfig");
    JsonFields::Read(json, "maps", config.maps);
}

}  // namespace Configs
