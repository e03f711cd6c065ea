#pragma once
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/screens/Quest/QuestModalController.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine::Di {
class Container;
}
namespace Engine::Scene {
class GameObject;
class Transform;
}  // namespace Engine::Scene

namespace Interfaces {
class IMapLoaderService;
class IMapReadyGate;
class IMatchmakingService;
class IMetaserverService;
class IPlayerProgressService;
}  // namespace Interfaces
namespace Services {
class IEventBus;
}
namespace Shelter {
class ShelterCatalog;
}
namespace Ui::Inventory {
class InventoryScreenController;
}
namespace Ui::Raid {
class RaidModalController;
}

namespace SceneBootLoaders {

// The shelter scene's boot: resets the map-ready gate, loads the shelter's map behind the loading
// screen, spawns the local player, then finds and hides the three overlays (inventory, raid map modal,
// quest modal). While the scene runs, Tab toggles the inventory, and the raid and quest triggers open
// their modals through ShowRaidModal and ShowQuestModal. Every injected service may be missing; each
// step tests the one it needs. Main thread only.
class ShelterBootLoader final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "ShelterBootLoader";
    static constexpr const char* DefaultShelterSlug = "shelter";
    static constexpr const char* PLAYER_TEMPLATE = "Player";

    void Inject(Engine::Di::Container& container) override;

    // Designer settings.
    std::string playerPrefab = PLAYER_TEMPLATE;
    Engine::Scene::Ref<Engine::Scene::Transform> spawnPoint;
    Engine::Scene::Ref<Shelter::ShelterCatalog> shelterCatalog;

    void ShowRaidModal();
    void ShowQuestModal(Ui::Quest::QuestModalController::QuestInfo quest);

    // The map slug of this entry: the raid launcher's location when it sent the player to a shelter
    // location, else the default shelter.
    static std::string ShelterSlug();

    Engine::Scene::GameObject* PlayerInstance() const { return playerInstance.Get(); }
    Engine::Scene::GameObject* LoadedMap() const { return loadedMapObject.Get(); }
    // The running start sequence (empty before Start), for tests and diagnostics.
    const Engine::Async::Task<void>& Sequence() const { return sequence; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Async::Task<void> Initialize();
    Engine::Async::Task<void> LoadShelterMapAsync();
    Engine::Async::Task<void> LoadMapBehindScreenAsync(std::string slug, void* loadingController);
    void SpawnPlayer();
    void InjectSpawned(Engine::Scene::GameObject& player);
    void FindUIControllers();

    std::shared_ptr<Interfaces::IPlayerProgressService> playerProgressService;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IMapLoaderService> mapLoaderService;
    std::shared_ptr<Interfaces::IMapReadyGate> mapReadyGate;
    std::shared_ptr<Services::IEventBus> eventBus;
    Engine::Di::Container* container = nullptr;

    Engine::Scene::Ref<Engine::Scene::GameObject> playerInstance;
    Engine::Scene::Ref<Engine::Scene::GameObject> loadedMapObject;
    std::optional<Engine::Vector3> mapSpawnPosition;
    Engine::Scene::Ref<Ui::Inventory::InventoryScreenController> inventoryController;
    Engine::Scene::Ref<Ui::Raid::RaidModalController> raidModalController;
    Engine::Scene::Ref<Ui::Quest::QuestModalController> questModalController;
    Engine::Async::Task<void> sequence;
};

}  // namespace SceneBootLoaders
