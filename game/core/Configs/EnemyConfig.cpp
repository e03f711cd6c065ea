/*
 * Fills the speeds of non-player humans from JSON; a speed whose key is missing keeps the value
 * the struct already holds, 0 for a fresh one.
 */
#include "game/core/Configs/EnemyConfig.h"

#include "game/core/Configs/JsonFields.h"

namespace Configs {

void from_json(const nlohmann::json& json, EnemyConfig& config) {
    JsonFields::RequireObject(json, "EnemyConfig");
    JsonFields::Read(json, "enemyHumanWalkingSpeed", config.enemyHumanWalkingSpeed);
    JsonFields::Read(json, "enemyHumanRunningSpeed", config.enemyHumanRunningSpeed);
    JsonFields::Read(json, "trooperWalkingSpeed", config.trooperWalkingSpeed);
    JsonFields::Read(json, "trooperRunningSpeed", config.trooperRunningSpeed);
}

}  // namespace Configs
