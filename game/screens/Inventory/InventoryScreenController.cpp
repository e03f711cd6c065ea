/*
 * Shows the player's equipment slots with a detail panel for the selected one, and beside them a
 * container grid. Bind fills slotElements with the slots present in the markup and gives each a
 * click handler; a click goes through SelectSlot, which moves the highlight, to ShowDetail, which
 * fills the panel. Setters write straight into the elements, and the item names they leave in the
 * labels are what ShowDetail reads back, so the labels themselves serve as the store. Panels are
 * shown and hidden through the "hidden" class.
 */
#include "game/screens/Inventory/InventoryScreenController.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <utility>

namespace Ui::Inventory {

namespace {

using Engine::Ui::Label;
using Engine::Ui::VisualElement;

// An exact name wins over the prefix test, so "hat" gets its own picture, "special-0" to
// "special-2" share the star, and an unknown key gets a question mark.
std::string SlotEmoji(const std::string& key) {
    static const std::map<std::string, std::string> emojis = {
        {"hat", "🧢"}, {"weapon", "🪓"}, {"jacket", "🧥"},
        {"pants", "👖"},  {"backpack", "🎒"},  {"shoes", "🥾"},
    };
    if (auto found = emojis.find(key); found != emojis.end()) {
        return found->second;
    }
    if (key.starts_with("special")) {
        return "★";
    }
    return "?";
}

bool HasPockets(const std::string& key) {
    return key == "pants" || key == "jacket" || key == "backpack";
}

}  // namespace

InventoryScreenController::InventoryScreenController()
    : ScreenController(ScreenDef{TAG, "InventoryScreen", PanelSettingsRule::RequiredShort,
                                 MissingMarkupLine::Short, BindingTime::AtOnce}) {}

void InventoryScreenController::Inject(Engine::Di::Container& container) {
    themeService = container.TryResolve<Interfaces::IThemeService>();
}

void InventoryScreenController::Show() {
    gameObject().SetActive(true);
}

void InventoryScreenController::Hide() {
    gameObject().SetActive(false);
}

// Reads the object's own active flag, the one Show and Hide set, so a switched-off parent doesn't
// confuse the toggle.
void InventoryScreenController::Toggle() {
    if (gameObject().ActiveSelf()) {
        Hide();
    } else {
        Show();
    }
}

void InventoryScreenController::Bind() {
    LookUpElements();
    SetThemedBackground(silhouette, themeService.get(), SILHOUETTE_KEY, SILHOUETTE_RESOURCE);
    for (const auto& [key, element] : slotElements) {
        // The handler outlives this loop, so it captures its own copy of the key and not the
        // loop's reference.
        const std::string slot = key;
        BindClick(element, [this, slot] { SelectSlot(slot); });
    }
    if (auto closeButton = Find<Engine::Ui::Button>("inv-close-btn")) {
        BindClick(closeButton, [this] { Hide(); });
    }
    // The screen opens with nothing shown in the detail panel, whatever visibility the markup
    // gives its two parts.
    ClearDetail();
}

// Keys in slotElements drop the "slot-" prefix of the element names: "slot-hat" is stored as "hat"
// and "slot-special-1" as "special-1". ShowDetail, SetSlotItem and SlotEmoji rely on this form.
void InventoryScreenController::LookUpElements() {
    silhouette = Find<VisualElement>("silhouette");
    detailPanel = Find<VisualElement>("detail-panel");
    detailContent = Find<VisualElement>("detail-content");
    detailEmpty = Find<Label>("detail-empty");
    detailName = Find<Label>("detail-name");
    detailRarity = Find<Label>("detail-rarity");
    detailIconEmoji = Find<Label>("detail-icon-emoji");
    propsList = Find<VisualElement>("props-list");
    pocketsTitle = Find<Label>("pockets-title");
    pocketsRow = Find<VisualElement>("pockets-row");
    containerPanel = Find<VisualElement>("container-panel");
    containerGrid = Find<VisualElement>("container-grid");
    containerTitle = Find<Label>("container-title");
    containerTakeAll = Find<Label>("container-take-all");
    weightText = Find<Label>("weight-text");

    for (const char* name : equipmentSlotNames) {
        // A slot absent from the markup gets no entry, so the map holds no null elements and Bind
        // can go through it without checks.
        if (auto slot = Find<VisualElement>(std::string("slot-") + name)) {
            slotElements[name] = std::move(slot);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (auto slot = Find<VisualElement>("slot-special-" + std::to_string(i))) {
            slotElements["special-" + std::to_string(i)] = std::move(slot);
        }
    }
}

void InventoryScreenController::ClearDetail() {
    if (detailEmpty) {
        detailEmpty->RemoveFromClassList("hidden");
    }
    if (detailContent) {
        detailContent->AddToClassList("hidden");
    }
}

// The old highlight is removed before the new one is added, so at most one slot is marked and a
// second click on the same slot leaves it selected. A key without an element gets no highlight but
// still fills the detail panel.
void InventoryScreenController::SelectSlot(const std::string& key) {
    if (!selectedSlot.empty()) {
        if (auto previous = slotElements.find(selectedSlot); previous != slotElements.end()) {
            previous->second->RemoveFromClassList("inv-slot-selected");
        }
    }
    selectedSlot = key;
    if (auto slot = slotElements.find(key); slot != slotElements.end()) {
        slot->second->AddToClassList("inv-slot-selected");
    }
    ShowDetail(key);
}

void InventoryScreenController::ShowDetail(const std::string& key) {
    if (detailEmpty) {
        detailEmpty->AddToClassList("hidden");
    }
    if (detailContent) {
        detailContent->RemoveFromClassList("hidden");
    }
    if (detailIconEmoji) {
        detailIconEmoji->SetText(SlotEmoji(key));
    }
    if (detailName) {
        // For "hat" this reads "slot-hat-item", the label SetSlotItem writes. A missing label and
        // an empty text both count as an empty slot.
        auto itemLabel = Find<Label>("slot-" + key + "-item");
        const bool named = itemLabel && !itemLabel->Text().empty();
        detailName->SetText(named ? itemLabel->Text() : "Пусто");
    }
    if (detailRarity) {
        detailRarity->SetText("Обычный");
    }
    if (propsList) {
        // The rows of the previous selection go first, otherwise each click would add another set
        // below them.
        propsList->Clear();
        const std::pair<const char*, const char*> properties[] = {
            {"Состояние", "78%"}, {"Защита", "+5"}, {"Вес", "1.2 кг"}};
        for (const auto& [name, value] : properties) {
            auto row = MakeElement("inv-prop-row");
            row->Add(MakeLabel(name, "inv-prop-label"));
            row->Add(MakeLabel(value, "inv-prop-value"));
            propsList->Add(row);
        }
    }
    const bool pockets = HasPockets(key);
    if (pocketsRow && pocketsRow->Parent()) {
        // The class goes on the row's parent, so whatever else shares that block disappears with
        // the row. Slots without pockets keep the old cells, hidden, until the next slot with
        // pockets replaces them.
        pocketsRow->Parent()->EnableInClassList("hidden", !pockets);
    }
    if (pockets) {
        ShowPockets({"🩹 Бинт x2", "— Пусто"});
    }
}

// The number in the title counts empty pockets too, so two entries with one empty still give 2. An
// entry counts as empty when its text begins with a long dash, which selects the paler of the two
// style classes by name.
void InventoryScreenController::ShowPockets(const std::vector<std::string>& pockets) {
    if (!pocketsRow) {
        return;
    }
    pocketsRow->Clear();
    if (pocketsTitle) {
        pocketsTitle->SetText(Utils::Format("Карманы ({0} слота)", static_cast<int>(pockets.size())));
    }
    for (const std::string& pocket : pockets) {
        auto cell = MakeElement("inv-pocket-slot");
        cell->Add(MakeLabel(pocket, pocket.starts_with("—") ? "inv-pocket-text-empty" : "inv-pocket-text"));
        pocketsRow->Add(cell);
    }
}

void InventoryScreenController::SetWeight(float current, float max) {
    if (weightText) {
        // At most one decimal is shown and a trailing zero is dropped: 12.5 and 30 give "Вес: 12.5
        // / 30 кг".
        weightText->SetText(Utils::Format("Вес: {0:0.#} / {1:0.#} кг", current, max));
    }
}

// The name and the emoji sit in separate elements, and each is updated only if found. An open
// detail panel isn't refreshed: it shows the new name at the next selection of the slot.
void InventoryScreenController::SetSlotItem(const std::string& slotName, const std::string& emoji,
                                            const std::string& itemName) {
    if (auto itemLabel = Find<Label>("slot-" + slotName + "-item")) {
        itemLabel->SetText(itemName);
    }
    if (auto slot = slotElements.find(slotName); slot != slotElements.end()) {
        if (auto emojiLabel = slot->second->Q<Label>({}, "inv-slot-emoji")) {
            emojiLabel->SetText(emoji);
        }
    }
}

// Index 1 addresses "slot-special-1" and its caption "slot-special-1-label". An index with no such
// elements changes nothing.
void InventoryScreenController::SetSpecialSlot(int index, const std::string& emoji,
                                               const std::string& label) {
    const std::string name = "slot-special-" + std::to_string(index);
    if (auto special = Find<Label>(name)) {
        if (auto emojiLabel = special->Q<Label>({}, "inv-slot-mini-emoji")) {
            emojiLabel->SetText(emoji);
        }
    }
    if (auto caption = Find<Label>(name + "-label")) {
        caption->SetText(label);
    }
}

void InventoryScreenController::ShowContainer(const std::string& title,
                                              const std::vector<ContainerItem>& items) {
    if (containerPanel) {
        containerPanel->RemoveFromClassList("hidden");
    }
    if (containerTitle) {
        containerTitle->SetText("📦 " + title);
    }
    if (!containerGrid) {
        return;
    }
    // The grid is rebuilt on each call, so an empty list leaves an open panel with no cells.
    containerGrid->Clear();
    for (const ContainerItem& item : items) {
        auto cell = MakeElement("inv-container-slot");
        cell->Add(MakeElement("inv-container-slot-icon"));
        if (item.filled) {
            cell->Add(MakeLabel(item.name, "inv-container-slot-text"));
            // The click handler can run long after the caller's list is gone, so it keeps its own
            // copy of the name.
            const std::string name = item.name;
            BindClick(cell, [name] { Logging::Logger::Debug("Взять: " + name, TAG); });
        } else {
            cell->Add(MakeLabel("Пусто", "inv-container-slot-empty"));
        }
        containerGrid->Add(cell);
    }
}

void InventoryScreenController::HideContainer() {
    if (containerPanel) {
        containerPanel->AddToClassList("hidden");
    }
}

void InventoryScreenController::Deactivate() {
    gameObject().SetActive(false);
}

}  // namespace Ui::Inventory
