#pragma once
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IInventoryScreen.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Ui {
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IThemeService;
}

namespace Ui::Inventory {

// The shelter's character overlay: a silhouette with six equipment slots and three special slots, a
// detail panel for the selected slot, a weight line and a container panel. The slot contents come
// from the markup (the screen is not bound to the character's inventory) and the detail shows fixed
// sample properties and pockets. Every show rebuilds the markup and clears the detail; the selected
// key and the slot table survive hiding. Main thread only.
class InventoryScreenController final : public ScreenController, public IInventoryScreen {
public:
    static constexpr const char* TAG = "InventoryScreen";
    static constexpr const char* SILHOUETTE_KEY = "character_silhouette";
    static constexpr const char* SILHOUETTE_RESOURCE = "UI/Backgrounds/character_silhouette";

    struct ContainerItem {
        std::string name;
        bool filled = false;
    };

    InventoryScreenController();

    void Inject(Engine::Di::Container& container) override;

    void Show();
    void Hide();
    void Toggle() override;
    void Deactivate() override;

    // "Вес: {0:0.#} / {1:0.#} кг".
    void SetWeight(float current, float max);
    void SetSlotItem(const std::string& slotName, const std::string& emoji, const std::string& itemName);
    void SetSpecialSlot(int index, const std::string& emoji, const std::string& label);
    void ShowContainer(const std::string& title, const std::vector<ContainerItem>& items);
    void HideContainer();

    const std::string& SelectedSlot() const { return selectedSlot; }

protected:
    void Bind() override;

private:
    void LookUpElements();
    void SelectSlot(const std::string& key);
    void ShowDetail(const std::string& key);
    void ShowPockets(const std::vector<std::string>& pockets);
    void ClearDetail();

    static constexpr std::array<const char*, 6> equipmentSlotNames = {"hat",   "weapon",   "jacket",
                                                                      "pants", "backpack", "shoes"};

    std::shared_ptr<Interfaces::IThemeService> themeService;

    std::shared_ptr<Engine::Ui::VisualElement> silhouette;
    std::shared_ptr<Engine::Ui::VisualElement> detailPanel;
    std::shared_ptr<Engine::Ui::VisualElement> detailContent;
    std::shared_ptr<Engine::Ui::Label> detailEmpty;
    std::shared_ptr<Engine::Ui::Label> detailName;
    std::shared_ptr<Engine::Ui::Label> detailRarity;
    std::shared_ptr<Engine::Ui::Label> detailIconEmoji;
    std::shared_ptr<Engine::Ui::VisualElement> propsList;
    std::shared_ptr<Engine::Ui::Label> pocketsTitle;
    std::shared_ptr<Engine::Ui::VisualElement> pocketsRow;
    std::shared_ptr<Engine::Ui::VisualElement> containerPanel;
    std::shared_ptr<Engine::Ui::VisualElement> containerGrid;
    std::shared_ptr<Engine::Ui::Label> containerTitle;
    std::shared_ptr<Engine::Ui::Label> containerTakeAll;
    std::shared_ptr<Engine::Ui::Label> weightText;

    // Keys: the six slot names and "special-0" to "special-2". A key whose element a later markup
    // lacks keeps the element of the earlier enable.
    std::map<std::string, std::shared_ptr<Engine::Ui::VisualElement>> slotElements;
    std::string selectedSlot;
};

}  // namespace Ui::Inventory
