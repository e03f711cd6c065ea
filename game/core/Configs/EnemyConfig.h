#pragma once
#include <nlohmann/json_fwd.hpp>

namespace Configs {

// The "enemy_config" document: speeds of non-player humans in world units per second, 0 when the
// document leaves them out.
struct EnemyConfig {
    float enemyHumanWalkingSpeed = 0.0f;
    float enemyHumanRunningSpeed = 0.0f;
    float trooperWalkingSpeed = 0.0f;
    float trooperRunningSpeed = 0.0f;

    float EnemyHumanWalkingSpeed() const { return enemyHumanWalkingSpeed; }
    float EnemyHumanRunningSpeed() const { return enemyHumanRunningSpeed; }
    float TrooperWalkingSpeed() const { return trooperWalkingSpeed; }
    float TrooperRunningSpeed() const { return trooperRunningSpeed; }
};

void from_json(const nlohmann::json& json, EnemyConfig& config);

}  // namespace Configs
