/*
 * Turns the built-in JSON texts into lookup tables for items, layer order and clips. Each built-in
 * table is parsed on first use and kept in a function-local static, so later calls share one
 * object, while a parse that throws leaves it unset and the next call tries again. The clip text
 * is read twice, once for the clips and once for its layer order. Lookups by name report a miss
 * through null or an empty optional, not an exception.
 */
#include "game/characters/Player/CharacterContent.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Characters::Player {

namespace {

// The match is exact and case-sensitive, so "Rifle" is found but "rifle" throws. This
// std::runtime_error is not a JSON exception and therefore passes through the catch in
// ItemCatalog::Parse unchanged.
Common::Items::WeaponTypes WeaponTypeOf(const std::string& text) {
    static const std::pair<const char*, Common::Items::WeaponTypes> kinds[] = {
        {"Rifle", Common::Items::WeaponTypes::Rifle},
        {"Pistol", Common::Items::WeaponTypes::Pistol},
        {"Melee", Common::Items::WeaponTypes::Melee},
        {"Throw", Common::Items::WeaponTypes::Throw}};
    for (const auto& [name, kind] : kinds) {
        if (text == name) {
            return kind;
        }
    }
    throw std::runtime_error("items: unknown weaponType \"" + text + "\"");
}

void ReadCommon(const nlohmann::json& entry, Inventory::ItemSo& item) {
    // at() makes the name mandatory, while the value() calls below fall back to a default when the
    // key is absent. A key that is present with an incompatible type still throws.
    item.name = entry.at("name").get<std::string>();
    if (item.name.empty()) {
        throw std::runtime_error("items: an item without a name");
    }
    item.displayName = entry.value("displayName", std::string());
    item.description = entry.value("description", std::string());
    item.weight = entry.value("weight", 0.0f);
    for (const auto& layer : entry.value("view", nlohmann::json::array())) {
        Common::Animation::AnimationViewSo definition;
        definition.name = layer.get<std::string>();
        definition.view = "CharacterLayer:" + definition.name;
        item.view.push_back(std::move(definition));
    }
}

// Appends one T per entry under key; a missing key counts as an empty list. The weapon fields are
// compiled only for WeaponSo, and of those weaponType alone has no default.
template <typename T>
void ReadList(const nlohmann::json& root, const char* key,
              std::vector<std::shared_ptr<const Inventory::ItemSo>>& items) {
    for (const auto& entry : root.value(key, nlohmann::json::array())) {
        auto item = std::make_shared<T>();
        ReadCommon(entry, *item);
        if constexpr (std::is_same_v<T, Inventory::WeaponSo>) {
            item->damage = entry.value("damage", 0);
            item->cooldown = entry.value("cooldown", 0.0f);
            item->range = entry.value("range", 0.0f);
            item->weaponType = WeaponTypeOf(entry.at("weaponType").get<std::string>());
        }
        items.push_back(std::move(item));
    }
}

}  // namespace

ItemCatalog ItemCatalog::Parse(std::string_view json) {
    ItemCatalog catalog;
    try {
        const auto root = nlohmann::json::parse(json);
        ReadList<Inventory::WeaponSo>(root, "weapons", catalog.items);
        ReadList<Inventory::ClothingTopSo>(root, "clothingTop", catalog.items);
        ReadList<Inventory::ClothingDownSo>(root, "clothingDown", catalog.items);
        ReadList<Inventory::BackpackSo>(root, "backpacks", catalog.items);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("items: ") + error.what());
    }
    return catalog;
}

const ItemCatalog& ItemCatalog::BuiltIn() {
    static const ItemCatalog catalog = Parse(ItemDefinitionsJson());
    return catalog;
}

// Duplicate names are not rejected and the first match wins. Weapons are read first, so a weapon
// and a backpack with the same name resolve to the weapon.
std::shared_ptr<const Inventory::ItemSo> ItemCatalog::Item(std::string_view name) const {
    for (const auto& item : items) {
        if (item->name == name) {
            return item;
        }
    }
    return nullptr;
}

std::shared_ptr<const Inventory::WeaponSo> ItemCatalog::Weapon(std::string_view name) const {
    // Null covers both an unknown name and an item of another kind, since casting a null pointer
    // also gives null.
    return std::dynamic_pointer_cast<const Inventory::WeaponSo>(Item(name));
}

LayerOrder LayerOrder::Parse(std::string_view json) {
    // With exceptions switched off, malformed text yields a discarded value, which is not an
    // object and so ends in the same error as a wrong root type.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object()) {
        throw std::runtime_error("layer order: not a JSON object");
    }
    LayerOrder order;
    if (!document.contains("layerOrder")) {
        return order;
    }
    const auto& table = document.at("layerOrder");
    if (!table.is_object()) {
        throw std::runtime_error("layer order: \"layerOrder\" is not an object");
    }
    // The position in this list is the index into orders, and SortingOrder indexes with the
    // numeric value of Facing, so the two sequences have to stay aligned.
    constexpr std::array<const char*, 4> FACINGS = {"down", "left", "right", "up"};
    for (std::size_t facing = 0; facing < FACINGS.size(); ++facing) {
        if (!table.contains(FACINGS[facing])) {
            continue;
        }
        const auto& names = table.at(FACINGS[facing]);
        if (!names.is_array()) {
            throw std::runtime_error(std::string("layer order: \"") + FACINGS[facing] + "\" is not a list");
        }
        int index = 0;
        for (const auto& name : names) {
            if (!name.is_string()) {
                throw std::runtime_error(std::string("layer order: a name of \"") + FACINGS[facing] +
                                         "\" is not a text");
            }
            // The first occurrence of a name keeps its place, but a repeat still uses up a number:
            // A, B, A, C gives A 0, B 1 and C 3.
            order.orders[facing].emplace(name.get<std::string>(), index++);
        }
    }
    return order;
}

const LayerOrder& LayerOrder::BuiltIn() {
    static const LayerOrder order = Parse(CharacterClipsJson());
    return order;
}

std::optional<int> LayerOrder::SortingOrder(std::string_view layer, Engine::Anim::Facing facing) const {
    const auto& forFacing = orders[static_cast<std::size_t>(facing)];
    const auto found = forFacing.find(layer);
    // Zero is a real order, that of the rearmost layer, so a miss needs the empty optional.
    return found != forFacing.end() ? std::optional<int>(found->second) : std::nullopt;
}

std::shared_ptr<const Engine::Anim::ClipTable> CharacterClips() {
    static const auto clips =
        std::make_shared<const Engine::Anim::ClipTable>(Engine::Anim::ClipTable::Parse(CharacterClipsJson()));
    return clips;
}

}  // namespace Characters::Player
