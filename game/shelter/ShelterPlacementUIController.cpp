#include "game/shelter/ShelterPlacementUIController.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualElement.h"
#include "game/core/Data/ShelterObjectData.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/screens/Common/UIDocument.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterObjectPlacement.h"

#include <algorithm>

namespace Shelter {

namespace {

using Logging::Logger;

constexpr const char* READY_TEXT = "Готов к размещению";

}  // namespace

struct ShelterPlacementUIController::Panel {
    std::shared_ptr<Engine::Ui::VisualElement> objectsContainer;
    std::shared_ptr<Engine::Ui::Label> currentModeText;
};

void ShelterPlacementUIController::Awake() {
    currentModeText = READY_TEXT;
}

void ShelterPlacementUIController::Start() {
    HideUI();
    if (auto* placement = shelterObjectPlacement.Get()) {
        placedSubscription = placement->OnObjectPlaced.Subscribe(
            [this](const std::shared_ptr<Data::ShelterObjectData>& record) { OnObjectPlaced(record); });
        cancelledSubscription = placement->OnPlacementCancelled.Subscribe([this] { OnPlacementCancelled(); });
    }
    Logger::Debug("ShelterPlacementUIController инициализирован", TAG);
}

void ShelterPlacementUIController::OnDestroy() {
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
    BindPanel();
    PopulateAvailableObjects();
    Logger::Debug("UI размещения объектов показан", TAG);
}

void ShelterPlacementUIController::HideUI() {
    if (Engine::Scene::GameObject* object = placementUI.Get()) {
        object->SetActive(false);
    }
    panel.reset();
    isPlacementActive = false;
}

void ShelterPlacementUIController::BindPanel() {
    panel.reset();
    const Engine::Scene::GameObject* object = placementUI.Get();
    const auto* document = object != nullptr ? object->GetComponent<Ui::UIDocument>() : nullptr;
    const auto root = document != nullptr ? document->RootVisualElement() : nullptr;
    if (!root) {
        Logger::Warning("Панель размещения не построена", TAG);
        return;
    }
    panel = std::make_shared<Panel>();
    panel->objectsContainer = root->Q(OBJECTS_CONTAINER);
    panel->currentModeText = root->Q<Engine::Ui::Label>(MODE_TEXT);
    if (panel->currentModeText) {
        panel->currentModeText->SetText(currentModeText);
    }
    if (auto cancel = root->Q<Engine::Ui::Button>(CANCEL_BUTTON)) {
        cancel->clicked += [this] {
            if (auto* placement = shelterObjectPlacement.Get()) {
                placement->CancelPlacement();
            }
        };
    }
    if (auto left = root->Q<Engine::Ui::Button>(ROTATE_LEFT_BUTTON)) {
        left->clicked += [this] {
            if (auto* placement = shelterObjectPlacement.Get()) {
                placement->RotatePreview(-ROTATION_STEP);
            }
        };
    }
    if (auto right = root->Q<Engine::Ui::Button>(ROTATE_RIGHT_BUTTON)) {
        right->clicked += [this] {
            if (auto* placement = shelterObjectPlacement.Get()) {
                placement->RotatePreview(ROTATION_STEP);
            }
        };
    }
}

void ShelterPlacementUIController::PopulateAvailableObjects() {
    const ShelterCatalog* catalog = shelterCatalog.Get();
    if (!panel || !panel->objectsContainer || catalog == nullptr) {
        Logger::Warning("Не удалось заполнить список объектов: отсутствуют ссылки", TAG);
        return;
    }
    panel->objectsContainer->Clear();
    buttonCount = 0;
    for (const ShelterCatalogItem& item : catalog->GetAllItems()) {
        if (std::find(availableCategories.begin(), availableCategories.end(), item.objectType) !=
            availableCategories.end()) {
            CreateObjectButton(item);
        }
    }
    Logger::Debug(Utils::Format("Создано {0} кнопок объектов", buttonCount), TAG);
}

void ShelterPlacementUIController::CreateObjectButton(const ShelterCatalogItem& item) {
    auto button = std::make_shared<Engine::Ui::Button>();
    button->SetName(OBJECT_BUTTON_PREFIX + item.catalogId);
    button->AddToClassList("placement-item");
    if (!item.icon.empty()) {
        if (auto picture = Engine::Ui::UiResources::LoadImage(item.icon)) {
            auto icon = std::make_shared<Engine::Ui::Image>();
            icon->AddToClassList("placement-item-icon");
            icon->SetImage(Engine::Ui::Background::FromImage(std::move(picture)));
            button->Add(icon);
        }
    }
    button->Add(std::make_shared<Engine::Ui::Label>(Utils::Format("{0} (${1})", item.name, item.cost)));
    button->clicked += [this, item] { OnObjectButtonClicked(item); };
    panel->objectsContainer->Add(button);
    ++buttonCount;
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
    SetModeText("Размещение: " + item.name);
}

void ShelterPlacementUIController::OnObjectPlaced(const std::shared_ptr<Data::ShelterObjectData>& record) {
    Logger::Info("Объект размещен: " + (record ? record->CatalogId() : std::string()), TAG);
    EndPlacement();
}

void ShelterPlacementUIController::OnPlacementCancelled() {
    Logger::Debug("Размещение отменено", TAG);
    EndPlacement();
}

void ShelterPlacementUIController::EndPlacement() {
    isPlacementActive = false;
    selectedCatalogId.reset();
    SetModeText(READY_TEXT);
}

void ShelterPlacementUIController::SetModeText(std::string text) {
    currentModeText = std::move(text);
    if (panel && panel->currentModeText) {
        panel->currentModeText->SetText(currentModeText);
    }
}

}  // namespace Shelter
