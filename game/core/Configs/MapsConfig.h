#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Configs {

struct Position {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    float X() const { return x; }
    float Y() const { return y; }
    float Z() const { return z; }
    Engine::Vector3 ToVector3() const { return {x, y, z}; }
};

struct SpawnPoint {
    Configs::Position position;
    float rotation = 0.0f;  // degrees

    const Configs::Position& Position() const { return position; }
    float Rotation() const { return rotation; }
};

// One map of "maps_config". Three keys differ from the member names: "map_id", "max_players",
// "spawn_points".
struct MapData {
    std::string mapId;
    std::string name;
    std::string description;
    float size = 0.0f;
    std::int32_t maxPlayers = 0;
    std::vector<SpawnPoint> spawnPoints;

    const std::string& MapId() const { return mapId; }
    const std::string& Name() const { return name; }
    const std::string& Description() const { return description; }
    float Size() const { return size; }
    std::int32_t MaxPlayers() const { return maxPlayers; }
    const std::vector<SpawnPoint>& SpawnPoints() const { return spawnPoints; }
};

// The "maps_config" document. maps stays absent when the document leaves it out, which is not the
// same as an empty list.
struct MapsConfig {
    std::optional<std::vector<MapData>> maps;

    const std::optional<std::vector<MapData>>& Maps() const { return maps; }
};

void from_json(const nlohmann::json& json, Position& position);
void from_json(const nlohmann::json& json, SpawnPoint& point);
void from_json(const nlohmann::json& json, MapData& map);
void from_json(const nlohmann::json& json, MapsConfig& config);

}  // namespace Configs
