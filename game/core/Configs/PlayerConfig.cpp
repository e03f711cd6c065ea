/*
 * Copies the player's speeds, durations and cooldowns from a JSON object into PlayerConfig, one
 * key per member, after checking that the node is an object. The keys are spelled exactly like the
 * members, and matching is exact, so renaming a key here makes existing documents lose that
 * setting.
 */
#include "game/core/Configs/PlayerConfig.h"

#include "game/core/Configs/JsonFields.h"

namespace Configs {

void from_json(const nlohmann::json& json, PlayerConfig& config) {
    JsonFields::RequireObject(json, "PlayerConfig");
    JsonFields::Read(json, "playerWalkingSpeed", config.playerWalkingSpeed);
    JsonFields::Read(json, "playerRunningSpeed", config.playerRunningSpeed);
    JsonFields::Read(json, "kickAnimationDuration", config.kickAnimationDuration);
    JsonFields::Read(json, "openAnimationDuration", config.openAnimationDuration);
    JsonFields::Read(json, "workingOnGroundAnimationDuration", config.workingOnGroundAnimationDuration);
    JsonFields::Read(json, "usingAnimationDuration", config.usingAnimationDuration);
    JsonFields::Read(json, "attackingThrowDuration", config.attackingThrowDuration);
    JsonFields::Read(json, "attackingMeleeDuration", config.attackingMeleeDuration);
    JsonFields::Read(json, "attackingThrowCooldown", config.attackingThrowCooldown);
    JsonFields::Read(json, "attackingMeleeCooldown", config.attackingMeleeCooldown);
}

}  // namespace Configs
