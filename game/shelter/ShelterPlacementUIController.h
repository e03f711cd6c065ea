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
namespace Engine::CanvasUi {
class Button;
class Text;
}  // namespace Engine::CanvasUi
namespace Engine::Scene {
class GameObject;
class Transform;
}  // namespace Engine::Scene

namespace Shelter {

class ShelterCatalog;
class ShelterObjectPlacement;
struct ShelterCatalogItem;

// The placement panel on the canvas: one button per catalog item of the offered categories
// ("{name} (${cost})" with its icon), a mode text, and cancel and turn buttons for the placement
// under way. Choosing an item starts placing it. The keys Q, E and Escape of a placement under way
// are the placement mode's own, so that each press acts once. Main thread only.
class ShelterPlacementUIController final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "ShelterPlacementUI";
    static constexpr float ROTATION_STEP = 45.0f;
    // An item's button object is named this prefix followed by its catalog id.
    static constexpr const char* OBJECT_BUTTON_PREFIX = "object-";
    // The item buttons stand in a column, this many canvas units apart.
    static constexpr float BUTTON_SPACING = 64.0f;

    // Scene references.
    Engine::Scene::Ref<ShelterCatalog> shelterCatalog;
    Engine::Scene::Ref<ShelterObjectPlacement> shelterObjectPlacement;
    // The panel object (active while shown), the parent of the item buttons and the template of one
    // button: a canvas button with a text and an image below it.
    Engine::Scene::Ref<Engine::Scene::GameObject> placementUI;
    Engine::Scene::Ref<Engine::Scene::Transform> objectsContainer;
    std::string objectButtonPrefab;
    Engine::Scene::Ref<Engine::CanvasUi::Button> cancelButton;
    Engine::Scene::Ref<Engine::CanvasUi::Button> rotateLeftButton;
    Engine::Scene::Ref<Engine::CanvasUi::Button> rotateRightButton;
    Engine::Scene::Ref<Engine::CanvasUi::Text> currentModeText;
    std::vector<std::string> availableCategories{"building", "crop", "decoration"};

    // Shows the panel and rebuilds its item buttons.
    void ShowPlacementUI();
    // Hides the panel; a placement under way goes on.
    void HideUI();
    // A placement started from this panel is under way.
    bool IsPlacementActive() const { return isPlacementActive; }
    bool IsShown() const;
    void PopulateAvailableObjects();
    void OnObjectButtonClicked(const ShelterCatalogItem& item);

    const std::optional<std::string>& SelectedCatalogId() const { return selectedCatalogId; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnObjectPlaced(const std::shared_ptr<Data::ShelterObjectData>& record);
    void OnPlacementCancelled();
    void EndPlacement();
    void SetModeText(const std::string& text);
    bool CreateObjectButton(const ShelterCatalogItem& item, int index);

    bool isPlacementActive = false;
    std::optional<std::string> selectedCatalogId;
    std::size_t placedSubscription = 0;
    std::size_t cancelledSubscription = 0;
};

}  // namespace Shelter
