#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Action.h"
#include "game/shelter/ShelterCatalogItem.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Shelter {

// What the player can place in the shelter: three lists set by the scene, merged before the first
// frame into one lookup by catalog id (buildings, then crops, then decorations, each in list order; a
// later item with an id already seen replaces the earlier one in its place). Callers look items up
// only after that. Main thread only.
class ShelterCatalog final : public Engine::Scene::Component {
public:
    std::vector<ShelterCatalogItem> buildings;
    std::vector<ShelterCatalogItem> crops;
    std::vector<ShelterCatalogItem> decorations;

    // Raised after the lookup is built.
    Engine::Ui::Action<> OnCatalogLoaded;

    void InitializeCatalog();

    // Exact, case-sensitive match; none when absent.
    std::optional<ShelterCatalogItem> GetItem(const std::string& catalogId) const;
    std::vector<ShelterCatalogItem> GetItemsByType(const std::string& objectType) const;
    std::vector<ShelterCatalogItem> GetAllItems() const;
    // The level is reached and every required unlock is held.
    static bool CanPlaceItem(const ShelterCatalogItem& item, int playerShelterLevel,
                             const std::vector<std::string>& unlockedItems);
    std::vector<ShelterCatalogItem> GetAvailableItems(int playerShelterLevel,
                                                      const std::vector<std::string>& unlockedItems) const;

protected:
    void Awake() override;

private:
    // Ids in lookup order, and the items by id.
    std::vector<std::string> order;
    std::map<std::string, ShelterCatalogItem> catalogDictionary;
};

}  // namespace Shelter
