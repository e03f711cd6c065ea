/*
 * Merges the scene's three lists into a vector of ids and a map of items, and answers lookups and
 * filters from those two. InitializeCatalog keeps them in step, with each id once in the vector
 * and present in the map, which is why the list queries use at() without a check. Queries return
 * copies, so changing a result leaves the catalog as it was.
 */
#include "game/shelter/ShelterCatalog.h"

#include "engine/core/Console.h"
#include "game/core/Utils/Format.h"

#include <algorithm>

namespace Shelter {

void ShelterCatalog::Awake() {
    InitializeCatalog();
}

void ShelterCatalog::InitializeCatalog() {
    // Emptied first so that a second call rebuilds instead of adding. Edits to the three lists
    // show in lookups only after such a call.
    order.clear();
    catalogDictionary.clear();
    for (const auto* list : {&buildings, &crops, &decorations}) {
        for (const ShelterCatalogItem& item : *list) {
            if (item.catalogId.empty()) {
                Engine::Console::Warning("[ShelterCatalog] Объект без catalogId пропущен: " + item.name);
                continue;
            }
            // Must be asked before the assignment below, which creates the key. Ids a, b, a give
            // the order a, b, with the third item's data under a.
            if (!catalogDictionary.contains(item.catalogId)) {
                order.push_back(item.catalogId);
            }
            catalogDictionary[item.catalogId] = item;
        }
    }
    Engine::Console::Log(
        Utils::Format("[ShelterCatalog] Загружено {0} объектов", static_cast<int>(catalogDictionary.size())));
    if (OnCatalogLoaded.HasSubscribers()) {
        OnCatalogLoaded.Invoke();
    }
}

std::optional<ShelterCatalogItem> ShelterCatalog::GetItem(const std::string& catalogId) const {
    if (const auto found = catalogDictionary.find(catalogId); found != catalogDictionary.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::vector<ShelterCatalogItem> ShelterCatalog::GetItemsByType(const std::string& objectType) const {
    std::vector<ShelterCatalogItem> items;
    // Walks the vector because the map would give the items sorted by id.
    for (const std::string& id : order) {
        const ShelterCatalogItem& item = catalogDictionary.at(id);
        if (item.objectType == objectType) {
            items.push_back(item);
        }
    }
    return items;
}

std::vector<ShelterCatalogItem> ShelterCatalog::GetAllItems() const {
    std::vector<ShelterCatalogItem> items;
    items.reserve(order.size());
    for (const std::string& id : order) {
        items.push_back(catalogDictionary.at(id));
    }
    return items;
}

bool ShelterCatalog::CanPlaceItem(const ShelterCatalogItem& item, int playerShelterLevel,
                                  const std::vector<std::string>& unlockedItems) {
    // An equal level is enough: an item requiring 2 is refused at 1 and passes at 2.
    if (playerShelterLevel < item.requiredShelterLevel) {
        return false;
    }
    if (!item.requiredUnlocks || item.requiredUnlocks->empty()) {
        return true;
    }
    // One missing id is enough to refuse: with a and b required, holding a and c gives false.
    // Extra ids held do not matter.
    return std::all_of(
        item.requiredUnlocks->begin(), item.requiredUnlocks->end(), [&](const std::string& unlock) {
            return std::find(unlockedItems.begin(), unlockedItems.end(), unlock) != unlockedItems.end();
        });
}

std::vector<ShelterCatalogItem> ShelterCatalog::GetAvailableItems(
    int playerShelterLevel, const std::vector<std::string>& unlockedItems) const {
    std::vector<ShelterCatalogItem> items;
    for (const std::string& id : order) {
        const ShelterCatalogItem& item = catalogDictionary.at(id);
        if (CanPlaceItem(item, playerShelterLevel, unlockedItems)) {
            items.push_back(item);
        }
    }
    return items;
}

}  // namespace Shelter
