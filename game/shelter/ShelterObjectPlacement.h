#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Action.h"
#include "game/screens/interfaces/IMenuKeyClaim.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Data {
class ShelterObjectData;
}
namespace Engine::Scene {
class GameObject;
}
namespace Ui::Control {
class PixelPerfectCamera;
}

namespace Shelter {

// The placement mode of the shelter: a preview copy of a catalog item's template follows the pointer
// over the ground (colliders on groundLayer), snapped to the grid in the map's plane and tinted by
// whether the spot is free; the left mouse button places a copy there (unless the pointer is over the
// canvas UI, whose click it is), Q and E turn the preview by
// 45 degrees, the right button or Escape cancel. The pointer, buttons and keys are polled each frame.
// While placing it claims the menu key, so the Escape that cancels does not also open the pause menu.
// Disabling the component cancels. Main thread only.
class ShelterObjectPlacement final : public Engine::Scene::Component, public Ui::IMenuKeyClaim {
public:
    static constexpr float ROTATION_STEP = 45.0f;
    // Radius around a spot within which another placed object makes it occupied, in world units.
    static constexpr float OCCUPIED_RADIUS = 0.5f;

    // Designer settings. groundLayer is a layer mask (bit n for layer n), for the pointer's ray and
    // for the occupancy test.
    std::uint32_t groundLayer = 1u;
    float gridSize = 1.0f;
    bool snapToGrid = true;
    float maxRotationAngle = 360.0f;  // not read: the preview turns without limit
    // The preview's look on a free and on an occupied spot: a tint over its sprites.
    Engine::Color validPlacementMaterial{0.45f, 1.0f, 0.45f, 0.75f};
    Engine::Color invalidPlacementMaterial{1.0f, 0.35f, 0.35f, 0.75f};
    // The camera the pointer looks through; the first active one is taken before the first frame
    // when none is set.
    Engine::Scene::Ref<Ui::Control::PixelPerfectCamera> mainCamera;

    // Raised with the record of a placed object, before the placement mode ends.
    Engine::Ui::Action<std::shared_ptr<Data::ShelterObjectData>> OnObjectPlaced;
    // Raised whenever the placement mode ends, placed or not.
    Engine::Ui::Action<> OnPlacementCancelled;

    // Starts placing a copy of the named template under the catalog id. An empty id or template name
    // is refused with an error line.
    void StartPlacement(const std::string& catalogId, const std::string& templateName);
    // Ends the placement mode (also when none is under way): the preview goes.
    void CancelPlacement();
    // Turns the preview by angle degrees about the view axis.
    void RotatePreview(float angle);
    // Free unless a collider of groundLayer within OCCUPIED_RADIUS belongs to a placed object (one
    // carrying a ShelterObject) other than the preview.
    bool IsPositionValid(Engine::Vector3 position) const;
    // Makes the placed object at position with the preview's rotation, reports its record, then ends
    // the placement mode.
    void PlaceObject(Engine::Vector3 position);
    // "building" for ids beginning "building_", "crop" for "crop_", else "decoration".
    static std::string DetermineObjectType(const std::string& catalogId);
    // A ground point snapped to the grid in the map's plane (x and y; an exact half goes to the even
    // multiple); z, the depth, stays.
    Engine::Vector3 SnapToGrid(Engine::Vector3 point) const;

    bool IsPlacing() const { return isPlacementMode; }
    bool ClaimsMenuKey() const override { return isPlacementMode; }
    Engine::Scene::GameObject* CurrentPreview() const { return currentPreview.Get(); }
    const std::optional<std::string>& CurrentCatalogId() const { return currentCatalogId; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void UpdatePreviewPosition();
    void HandleInput();
    void TintPreview(bool valid);
    void DestroyPreview();

    Engine::Scene::Ref<Engine::Scene::GameObject> currentPreview;
    std::optional<std::string> currentCatalogId;
    std::string currentTemplate;
    bool isPlacementMode = false;
};

}  // namespace Shelter
