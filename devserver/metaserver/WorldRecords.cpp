/*
 * Builds the fixed location and loadout records as JSON and looks them up by slug or id. Each list
 * is built once, on the first call that needs it, and then shared read-only. The lookups return
 * pointers into these lists, so callers neither own nor free the records.
 */
#include "devserver/metaserver/WorldRecords.h"

namespace Devserver::Meta::WorldRecords {

namespace {

// Members that are the same for every location are filled in here, so the list below states only
// what differs.
nlohmann::json Location(int id, const char* name, const char* slug, const char* description, const char* type,
                        const char* subtype, int minLevel, int maxPlayers) {
    nlohmann::json record;
    record["id"] = id;
    record["name"] = name;
    record["slug"] = slug;
    record["description"] = description;
    record["type"] = type;
    record["subtype"] = subtype;
    record["min_level"] = minLevel;
    record["max_players"] = maxPlayers;
    record["image_url"] = "";
    record["is_available"] = true;
    record["is_active"] = true;
    return record;
}

nlohmann::json Item(int itemId, int quantity, const char* slot, const char* name, const char* slug,
                    const char* rarity, const char* category, bool losable) {
    // nlohmann reads a brace list as an object only if every element is a pair starting with a
    // string. One entry of another shape would turn the whole record into an array.
    return {{"item_id", itemId},
            {"quantity", quantity},
            {"slot", slot},
            {"item",
             {{"name", name},
              {"slug", slug},
              {"rarity", rarity},
              {"category", category},
              {"is_losable_on_death", losable},
              {"icon_url", ""}}}};
}

}  // namespace

const nlohmann::json& Locations() {
    // A function-local static is initialised once even when several threads arrive together, and
    // it lives until the program ends.
    static const nlohmann::json LOCATIONS = nlohmann::json::array({
        Location(1, "Убежище", "shelter", "Ваша ферма и база между рейдами", "shelter", "home", 1, 1),
        Location(2, "Берёзовая роща", "birch_grove", "Светлый лес: дерево, руда, травы", "raid", "forest", 1,
                 12),
        Location(3, "Тёмный бор", "dark_forest", "Густой бор: редкие ресурсы и ключи", "raid", "forest", 3,
                 8),
        Location(4, "Заброшенная шахта", "abandoned_mine", "Опасная шахта с редкими ресурсами", "raid",
                 "cave", 5, 6),
        Location(5, "Поле", "raid_field", "Тренировочная вылазка без других игроков", "raid_offline", "field",
                 1, 1),
    });
    return LOCATIONS;
}

const nlohmann::json* FindLocation(const std::string& slug) {
    for (const auto& location : Locations()) {
        // Indexing a const record requires the key to exist, so every location must carry a
        // "slug".
        if (location["slug"] == slug) {
            return &location;
        }
    }
    return nullptr;
}

const nlohmann::json& Loadouts() {
    // The explicit array call keeps the list an array whatever its elements look like, where bare
    // braces could be taken for an object.
    static const nlohmann::json LOADOUTS = nlohmann::json::array({
        {{"id", 1},
         {"name", "Разведчик"},
         {"items", nlohmann::json::array({
                       Item(101, 1, "primary", "Охотничий нож", "hunting_knife", "common", "weapon", false),
                       Item(201, 2, "consumable", "Бинт", "bandage", "common", "medical", true),
                   })}},
        {{"id", 2},
         {"name", "Штурмовик"},
         {"items", nlohmann::json::array({
                       Item(102, 1, "primary", "Топор", "axe", "uncommon", "weapon", true),
                       Item(301, 1, "armor", "Кожаная куртка", "leather_jacket", "uncommon", "armor", true),
                       Item(202, 1, "consumable", "Аптечка", "medkit", "rare", "medical", true),
                   })}},
    });
    return LOADOUTS;
}

const nlohmann::json* FindLoadout(int id) {
    for (const auto& loadout : Loadouts()) {
        // Ids are compared by value and are not positions: id 2 finds the second record, at index
        // 1. An unknown id ends in null.
        if (loadout["id"] == id) {
            return &loadout;
        }
    }
    return nullptr;
}

}  // namespace Devserver::Meta::WorldRecords
