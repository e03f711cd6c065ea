#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Data {
class ShelterObjectData;
}
namespace Engine::Scene {
class GameObject;
}

namespace Shelter {

class ShelterCatalog;
class ShelterObjectPlacement;
struct ShelterCatalogItem;

// The placement panel: one button per catalog item of the offered categories ("{name} (${cost})"
// with its icon), a mode text, and cancel and turn buttons for the placement under way. Choosing an
// item starts placing it. The keys Q, E and Escape of a placement under way are the placement mode's
// own, so that each press acts once. Main thread only.
class ShelterPlacementUIController final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "ShelterPlacementUI";
    static constexpr float ROTATION_STEP = 45.0f;
    static constexpr const char* MARKUP = "UI/ShelterPlacement";
    static constexpr const char* OBJECTS_CONTAINER = "placement-objects";
    static constexpr const char* MODE_TEXT = "placement-mode";
    static constexpr const char* CANCEL_BUTTON = "btn-placement-cancel";
    static constexpr const char* ROTATE_LEFT_BUTTON = "btn-rotate-left";
    static constexpr const char* ROTATE_RIGHT_BUTTON = "btn-rotate-right";
    // An item's button is named this prefix followed by its catalog id.
    static constexpr const char* OBJECT_BUTTON_PREFIX = "object-";

    Engine::Scene::Ref<ShelterCatalog> shelterCatalog;
    Engine::Scene::Ref<ShelterObjectPlacement> shelterObjectPlacement;
    // The panel object: a UI document showing the panel's markup while it is active, with the list
    // OBJECTS_CONTAINER, the mode text MODE_TEXT and the three buttons named below.
    Engine::Scene::Ref<Engine::Scene::GameObject> placementUI;
    std::vector<std::string> availableCategories{"building", "crop", "decoration"};

    void ShowPlacementUI();
    // Hides the panel; a placement under way goes on.
    void HideUI();
    // A placement started from this panel is under way.
    bool IsPlacementActive() const { return isPlacementActive; }
    bool IsShown() const;
    void PopulateAvailableObjects();
    void OnObjectButtonClicked(const ShelterCatalogItem& item);

    const std::optional<std::string>& SelectedCatalogId() const { return selectedCatalogId; }
    const std::string& CurrentModeText() const { return currentModeText; }
    std::size_t ButtonCount() const { return buttonCount; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnObjectPlaced(const std::shared_ptr<Data::ShelterObjectData>& record);
    void OnPlacementCancelled();
    void EndPlacement();
    void SetModeText(std::string text);
    void BindPanel();
    void CreateObjectButton(const ShelterCatalogItem& item);

    bool isPlacementActive = false;
    std::optional<std::string> selectedCatalogId;
    std::string currentModeText;
    std::size_t buttonCount = 0;
    std::size_t placedSubscription = 0;
    std::size_t cancelledSubscription = 0;
    // The elements of the panel's current tree (rebuilt each time it is shown).
    struct Panel;
    std::shared_ptr<Panel> panel;
};

}  // namespace Shelter
