/*
 * Connects the placement panel with ShelterObjectPlacement in both directions: button clicks
 * start, turn or cancel a placement, and the placement's two events bring the panel back to its
 * ready text. ShowPlacementUI rebuilds the item column from the catalog every time it is called.
 * References must be assigned before Start, which binds the turn and cancel buttons and subscribes
 * to the events; OnDestroy gives the subscriptions back. The active flag and the selected id only
 * mirror what the placement component does.
 */
#include "game/shelter/ShelterPlacementUIController.h"

#include "engine/canvasui/Button.h"
#include "engine/canvasui/Image.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/canvasui/Text.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiResources.h"
#include "game/core/Data/ShelterObjectData.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterContent.h"
#include "game/shelter/ShelterObjectPlacement.h"

#include <algorithm>

namespace Shelter {

namespace {

using Logging::Logger;

constexpr const char* READY_TEXT = "Готов к размещению";

// The first image below the button's own object: the button's picture, not its background.
Engine::CanvasUi::Image* IconImage(const Engine::Scene::GameObject& button) {
    for (auto* image : button.GetComponentsInChildren<Engine::CanvasUi::Image>(true)) {
        // The search includes the button's own object, where the background sits, so that one has
        // to be passed over.
        if (&image->gameObject() != &button) {
            return image;
        }
    }
    return nullptr;
}

}  // namespace

void ShelterPlacementUIController::Start() {
    HideUI();
    // The signs match the keys: left turns like Q, right like E.
    const std::pair<Engine::CanvasUi::Button*, float> turns[] = {{rotateLeftButton.Get(), -ROTATION_STEP},
                                                                 {rotateRightButton.Get(), ROTATION_STEP}};
    for (const auto& [button, angle] : turns) {
        if (button != nullptr) {
            // The angle is copied into the handler, which outlives this loop. The placement is
            // looked up at each click, so a click without one does nothing.
            button->onClick += [this, turn = angle] {
                if (auto* placement = shelterObjectPlacement.Get()) {
                    placement->RotatePreview(turn);
                }
            };
        }
    }
    if (auto* cancel = cancelButton.Get()) {
        cancel->onClick += [this] {
            if (auto* placement = shelterObjectPlacement.Get()) {
                placement->CancelPlacement();
            }
        };
    }
    // Unlike the button handlers, the subscriptions need the placement to be assigned by now; one
    // assigned later would never report back here.
    if (auto* placement = shelterObjectPlacement.Get()) {
        placedSubscription = placement->OnObjectPlaced.Subscribe(
            [this](const std::shared_ptr<Data::ShelterObjectData>& record) { OnObjectPlaced(record); });
        cancelledSubscription = placement->OnPlacementCancelled.Subscribe([this] { OnPlacementCancelled(); });
    }
    SetModeText(READY_TEXT);
    Logger::Debug("ShelterPlacementUIController инициализирован", TAG);
}

void ShelterPlacementUIController::OnDestroy() {
    // The subscribed handlers hold a plain pointer to this controller, so they must be gone before
    // it is.
    if (auto* placement = shelterObjectPlacement.Get()) {
        placement->OnObjectPlaced.Unsubscribe(placedSubscription);
        placement->OnPlacementCancelled.Unsubscribe(cancelledSubscription);
    }
}

bool ShelterPlacementUIController::IsShown() const {
    const Engine::Scene::GameObject* object = placementUI.Get();
    return object != nullptr && object->ActiveSelf();
}

void ShelterPlacementUIController::ShowPlacementUI() {
    Engine::Scene::GameObject* object = placementUI.Get();
    if (object == nullptr) {
        return;
    }
    object->SetActive(true);
    PopulateAvailableObjects();
    Logger::Debug("UI размещения объектов показан", TAG);
}

void ShelterPlacementUIController::HideUI() {
    if (Engine::Scene::GameObject* object = placementUI.Get()) {
        object->SetActive(false);
    }
    isPlacementActive = false;
}

void ShelterPlacementUIController::PopulateAvailableObjects() {
    Engine::Scene::Transform* container = objectsContainer.Get();
    const ShelterCatalog* catalog = shelterCatalog.Get();
    // Checked before anything is removed, so a missing reference leaves the old list standing.
    if (container == nullptr || catalog == nullptr) {
        Logger::Warning("Не удалось заполнить список объектов: отсутствуют ссылки", TAG);
        return;
    }
    // Counting upward works only while Destroy leaves the child list unchanged during the loop; if
    // children were detached at once, every second one would be skipped.
    for (std::size_t i = 0; i < container->ChildCount(); ++i) {
        Engine::Scene::Object::Destroy(container->GetChild(i).gameObject());
    }
    // Rows are numbered by this counter and not by the container's child count, so old buttons
    // still waiting to be removed do not push the new ones down.
    int created = 0;
    for (const ShelterCatalogItem& item : catalog->GetAllItems()) {
        // An item is offered only when its type equals one of the categories exactly; with no
        // categories the list stays empty.
        const bool offered = std::find(availableCategories.begin(), availableCategories.end(),
                                       item.objectType) != availableCategories.end();
        // The row number advances only when a button was made, so a failed or unoffered item
        // leaves no gap: with the second of three items left out, the third takes row 1.
        if (offered && CreateObjectButton(item, created)) {
            ++created;
        }
    }
    Logger::Debug(Utils::Format("Создано {0} кнопок объектов", created), TAG);
}

bool ShelterPlacementUIController::CreateObjectButton(const ShelterCatalogItem& item, int index) {
    if (objectButtonPrefab.empty()) {
        return false;
    }
    Engine::Scene::GameObject* object =
        Engine::Scene::SceneManager::Instance().Instantiate(objectButtonPrefab, objectsContainer.Get());
    if (object == nullptr) {
        return false;
    }
    object->SetName(OBJECT_BUTTON_PREFIX + item.catalogId);
    if (auto* rect = object->GetComponent<Engine::CanvasUi::RectTransform>()) {
        Engine::Canvas::Placement placement = rect->GetPlacement();
        // Added to the template's own offset, and y grows downward here: row 0 stays where the
        // template puts it and row 2 sits two spacings below.
        placement.anchoredPosition.y += static_cast<float>(index) * BUTTON_SPACING;
        rect->SetPlacement(placement);
    }
    if (auto* button = object->GetComponent<Engine::CanvasUi::Button>()) {
        // The item is captured by value because the handler is called long after the loop's
        // reference has ended.
        button->onClick += [this, item] { OnObjectButtonClicked(item); };
    }
    if (auto* text = object->GetComponentInChildren<Engine::CanvasUi::Text>(true)) {
        // The dollar sign is literal: a name "Bench" with cost 50 reads "Bench ($50)".
        text->SetText(Utils::Format("{0} (${1})", item.name, item.cost));
    }
    // Without an icon path the image keeps the look the template gave it.
    if (auto* image = IconImage(*object); image != nullptr && !item.icon.empty()) {
        image->SetSprite(ShelterContent::LoadSprite(Engine::Ui::UiResources::Root() / item.icon, item.icon));
    }
    return true;
}

void ShelterPlacementUIController::OnObjectButtonClicked(const ShelterCatalogItem& item) {
    Logger::Debug("Выбран объект: " + item.name, TAG);
    selectedCatalogId = item.catalogId;
    ShelterObjectPlacement* placement = shelterObjectPlacement.Get();
    if (placement == nullptr) {
        Logger::Error("ShelterObjectPlacement не назначен!", TAG);
        return;
    }
    placement->StartPlacement(item.catalogId, item.prefab);
    isPlacementActive = true;
    // Changing from one item to another raises no cancel event, so the text goes straight from the
    // old name to the new one.
    SetModeText("Размещение: " + item.name);
}

void ShelterPlacementUIController::OnObjectPlaced(const std::shared_ptr<Data::ShelterObjectData>& record) {
    // A null record is tolerated and logs an empty id.
    Logger::Info("Объект размещен: " + (record ? record->CatalogId() : std::string()), TAG);
    EndPlacement();
}

void ShelterPlacementUIController::OnPlacementCancelled() {
    // Also reached right after a successful placement, so this log line alone does not mean that
    // the player gave up.
    Logger::Debug("Размещение отменено", TAG);
    EndPlacement();
}

// Runs twice for each placed object, once for either event, so it must stay harmless to repeat.
void ShelterPlacementUIController::EndPlacement() {
    isPlacementActive = false;
    selectedCatalogId.reset();
    SetModeText(READY_TEXT);
}

void ShelterPlacementUIController::SetModeText(const std::string& text) {
    if (auto* label = currentModeText.Get()) {
        label->SetText(text);
    }
}

}  // namespace Shelter
