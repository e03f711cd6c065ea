#pragma once
#include <cstdint>

namespace Common::Items {

// The kind of a weapon, from its definition; None while the character holds no weapon kind.
enum class WeaponTypes : std::int32_t {
    None = 0,
    Rifle = 1,
    Pistol = 2,
    Melee = 3,
    Throw = 4,
};

}  // namespace Common::Items
