#pragma once
#include "game/characters/Animation/AnimationViewSo.h"
#include "game/characters/interfaces/WeaponTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Inventory {

// An item's definition (content). Of all its fields only a weapon's weaponType and cooldown are read.
struct ItemSo {
    virtual ~ItemSo() = default;
    std::string name;
    std::string displayName;
    std::string description;
    float weight = 0.0f;
    std::vector<Common::Animation::AnimationViewSo> view;  // the item's layers on its carrier
    std::string icon;
};

struct WeaponSo : ItemSo {
    std::int32_t damage = 0;
    float cooldown = 0.0f;  // seconds of game time between two shots; 0 takes the controller's default
    float range = 0.0f;
    Common::Items::WeaponTypes weaponType = Common::Items::WeaponTypes::None;
};
struct ContainerSo : ItemSo {};
struct SafeContainerSo : ContainerSo {};
struct BackpackSo : ContainerSo {};
struct ConsumableSo : ItemSo {
    std::int32_t healthRestoration = 0;
};
struct ClothingSo : ItemSo {};
struct ClothingTopSo : ClothingSo {};
struct ClothingDownSo : ClothingSo {};
struct ArmorSo : ItemSo {
    std::int32_t defense = 0;
};
struct HelmetSo : ArmorSo {};
struct BodyArmorSo : ArmorSo {};

}  // namespace Inventory
