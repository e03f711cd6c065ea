#pragma once
#include "engine/anim/ClipTable.h"
#include "game/characters/Inventory/ItemSo.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Characters::Player {

// The texts the program carries (content/Characters, built in).
std::string_view ItemDefinitionsJson();
std::string_view CharacterClipsJson();

// The item definitions, read once from content: weapons, clothing and backpacks by name, each with
// its layer definitions (one "CharacterLayer:<name>" template per layer name).
class ItemCatalog final {
public:
    // Throws std::runtime_error naming what is wrong in a malformed text.
    static ItemCatalog Parse(std::string_view json);
    // The built-in catalog.
    static const ItemCatalog& BuiltIn();

    std::shared_ptr<const Inventory::WeaponSo> Weapon(std::string_view name) const;
    std::shared_ptr<const Inventory::ItemSo> Item(std::string_view name) const;
    const std::vector<std::shared_ptr<const Inventory::ItemSo>>& Items() const { return items; }

private:
    std::vector<std::shared_ptr<const Inventory::ItemSo>> items;
};

// The clip table of every character and item layer (built in).
std::shared_ptr<const Engine::Anim::ClipTable> CharacterClips();

}  // namespace Characters::Player
