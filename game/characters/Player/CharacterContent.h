#pragma once
#include "engine/anim/ClipTable.h"
#include "game/characters/Inventory/ItemSo.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

// The draw order of a character's layers for each facing (the clip text's "layerOrder": per facing, the
// layer names from the back to the front), so that what is carried in front of a character facing up
// is drawn behind its body and a backpack over it.
class LayerOrder final {
public:
    // Throws std::runtime_error naming what is wrong in a malformed text; a text without the table
    // gives an empty order.
    static LayerOrder Parse(std::string_view json);
    static const LayerOrder& BuiltIn();

    // The layer's sorting order for the facing, or none for a layer the table does not name.
    std::optional<int> SortingOrder(std::string_view layer, Engine::Anim::Facing facing) const;

private:
    std::array<std::map<std::string, int, std::less<>>, 4> orders;
};

}  // namespace Characters::Player
