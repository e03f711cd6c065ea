#pragma once
#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <string>

namespace SceneBootLoaders {
class ShelterBootLoader;
}

namespace Shelter {

class RaidZoneManager;
class ShelterCatalog;
class ShelterObjectPlacement;
class ShelterPlacementUIController;

// Holds the shelter's systems together: finds the boot, the catalog, the placement and its panel
// before its first frame (each one not set, as the scene's single one; the raid zone manager as its
// single instance), toggles the placement panel
// with its key, and reports the shelter's status as text, in the log every 300 frames and in a debug
// overlay with a force-save when showDebugInfo is set. Main thread only.
class ShelterSceneController final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "ShelterSceneController";
    static constexpr int STATUS_LOG_INTERVAL_FRAMES = 300;
    // The debug overlay's area in window pixels.
    static constexpr float DEBUG_AREA_X = 10.0f;
    static constexpr float DEBUG_AREA_Y = 10.0f;
    static constexpr float DEBUG_AREA_WIDTH = 300.0f;
    static constexpr float DEBUG_AREA_HEIGHT = 400.0f;

    Engine::Scene::Ref<SceneBootLoaders::ShelterBootLoader> shelterBootLoader;
    Engine::Scene::Ref<ShelterCatalog> shelterCatalog;
    Engine::Scene::Ref<ShelterObjectPlacement> shelterObjectPlacement;
    Engine::Scene::Ref<ShelterPlacementUIController> placementUIController;
    Engine::Scene::Ref<RaidZoneManager> raidZoneManager;
    Engine::Input::Key togglePlacementUI = Engine::Input::Key::B;
    Engine::Input::Key toggleInventoryUI = Engine::Input::Key::Tab;  // polled; the boot owns the inventory
    bool showDebugInfo = false;

    // Hides the panel while it is shown or a placement from it is under way, else shows it.
    void TogglePlacementUI();
    // One line per system, each ending in a line break; a single line before initialisation.
    std::string GetShelterStatus() const;
    void ShowAvailableRaidZones();
    void ForceSaveShelter();
    void OnPlayerReturnedFromRaid();

    bool IsInitialized() const { return isInitialized; }

protected:
    void Start() override;
    void Update() override;

private:
    void InitializeShelter();
    void DrawDebugOverlay();

    bool isInitialized = false;
};

}  // namespace Shelter
