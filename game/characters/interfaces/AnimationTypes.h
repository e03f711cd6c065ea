#pragma once
#include <cstdint>

namespace Common::Animation {

// Animation kinds of a character. The values are fixed: kinds were appended over time, so they are
// not grouped by name. Never renumber them.
enum class AnimationTypes : std::int32_t {
    Idling = 0,
    IdlingRifle = 1,
    Running = 2,
    RunningRifle = 3,
    RunningPistol = 4,
    WorkingOnGround = 5,
    Using = 6,
    AttackingMelee = 7,
    AttackingMeleeKick = 8,
    AttackingRifle = 9,
    AttackingPistol = 10,
    AttackingThrow = 11,
    Death1 = 12,
    Death6 = 13,
    Walking = 14,
    WalkingRifle = 15,
    WalkingPistol = 16,
    Opening = 17,
    Death2 = 18,
    Death3 = 19,
    Death4 = 20,
    Death5 = 21,
    Death7 = 22,
};

}  // namespace Common::Animation
