#pragma once
#include <cstdint>

namespace Common::Animation {

// The kind of a sprite layer; carried by layer definitions, read by nothing.
enum class AnimationViewTypes : std::int32_t {
    None = 0,
    Body = 1,
    ClothingTop = 2,
    ClothingBottom = 3,
    Helmet = 4,
    Armor = 5,
    Backpack = 6,
    Weapon1 = 7,
    Weapon2 = 8,
    Accessory = 9,
    Hair = 10,
    Head = 11,
    Gloves = 12,
    Boots = 13,
    Glasses = 14,
    Custom = 15,
};

}  // namespace Common::Animation
