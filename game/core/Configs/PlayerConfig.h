/*
 * Holds the player's movement speeds and action timings as plain floats, filled by from_json and
 * read through the getters. The values are kept as the document gives them: a zero or negative
 * duration is not corrected here.
 */
#pragma once
#include <nlohmann/json_fwd.hpp>

namespace Configs {

// The "player_config" document: speeds in world units per second, durations and cooldowns in
// seconds. Every member is 0 when the document leaves it out.
struct PlayerConfig {
    float playerWalkingSpeed = 0.0f;
    float playerRunningSpeed = 0.0f;
    float kickAnimationDuration = 0.0f;
    float openAnimationDuration = 0.0f;
    float workingOnGroundAnimationDuration = 0.0f;
    float usingAnimationDuration = 0.0f;
    float attackingThrowDuration = 0.0f;
    float attackingMeleeDuration = 0.0f;
    float attackingThrowCooldown = 0.0f;
    float attackingMeleeCooldown = 0.0f;

    // A new setting needs a member, a getter and a Read line in from_json; without that line it
    // stays 0 whatever the document says.
    float PlayerWalkingSpeed() const { return playerWalkingSpeed; }
    float PlayerRunningSpeed() const { return playerRunningSpeed; }
    float KickAnimationDuration() const { return kickAnimationDuration; }
    float OpenAnimationDuration() const { return openAnimationDuration; }
    float WorkingOnGroundAnimationDuration() const { return workingOnGroundAnimationDuration; }
    float UsingAnimationDuration() const { return usingAnimationDuration; }
    float AttackingThrowDuration() const { return attackingThrowDuration; }
    float AttackingMeleeDuration() const { return attackingMeleeDuration; }
    float AttackingThrowCooldown() const { return attackingThrowCooldown; }
    float AttackingMeleeCooldown() const { return attackingMeleeCooldown; }
};

// Declared in the namespace of PlayerConfig so that nlohmann::json finds it when converting to
// that type.
void from_json(const nlohmann::json& json, PlayerConfig& config);

}  // namespace Configs
