#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Shelter {

// One thing the player can place in the shelter, as the shelter scene's content lists it.
struct ShelterCatalogItem {
    std::string catalogId;  // the key; every item needs one
    std::string name;       // shown on the placement button
    std::string description;
    std::string objectType;  // by convention "building", "crop" or "decoration"
    std::string prefab;      // name of the template that is placed
    std::int32_t cost = 0;   // shown on the placement button
    std::int32_t requiredShelterLevel = 0;
    // Unlock ids that must all be held; none or empty means no condition.
    std::optional<std::vector<std::string>> requiredUnlocks;
    std::string icon;      // resource name of the sprite shown on the placement button
    Engine::Vector2 size;  // footprint in world units (informative)
};

}  // namespace Shelter
