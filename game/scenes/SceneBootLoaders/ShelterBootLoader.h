#pragma once
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/screens/interfaces/IQuestModal.h"
#include "game/shelter/IShelterRaidEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Data {
class ShelterObjectData;
}
namespace Models {
struct AcceptMatchResponse;
struct MatchmakingStatus;
}  // namespace Models
namespace Engine::Di {
class Container;
}
namespace Engine::Scene {
class GameObject;
class Transform;
}  // namespace Engine::Scene

namespace Interfaces {
enum class MatchmakingState : std::int32_t;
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
class ShelterObject;
class ShelterObjectPlacement;
}  // namespace Shelter
namespace Ui::Inventory {
class IInventoryScreen;
}
namespace Ui::LoadingScreen {
class ILoadingScreenService;
}
namespace Ui::Raid {
class IRaidModal;
}

namespace SceneBootLoaders {

// The shelter scene's boot: resets the map-ready gate, loads the shelter's map behind the loading
// screen, spawns the local player, then finds and hides the three overlays (inventory, raid map modal,
// quest modal), and last restores the player's saved position and the saved shelter objects from the
// progress document. While the scene runs, Tab toggles the inventory, the raid and quest triggers open
// their modals through ShowRaidModal and ShowQuestModal, and pausing or quitting the application saves
// the shelter. Every injected service may be missing; each step tests the one it needs. Main thread
// only.
//
// EnterRaid is the shelter's direct road into an online raid (started by the exit zones): save the
// shelter, queue on the metaserver, poll the queue every 2 s for two minutes at most, accept, join
// the match, then write the raid session context and load the scene "Raid", whose boot loads the
// location's map. Every failure returns to idle; a failure after the accept also withdraws the
// player from the metaserver's matchmaking.
class ShelterBootLoader final : public Engine::Scene::Component, public Shelter::IShelterRaidEntry {
public:
    static constexpr const char* TAG = "ShelterBootLoader";
    static constexpr const char* DefaultShelterSlug = "shelter";
    static constexpr const char* RAID_SCENE = "Raid";
    static constexpr int MAX_POLLS = 60;
    static constexpr float POLL_INTERVAL_SECONDS = 2.0f;

    void Inject(Engine::Di::Container& container) override;

    // Designer settings.
    std::string playerPrefab = Characters::PLAYER_TEMPLATE_NAME;
    Engine::Scene::Ref<Engine::Scene::Transform> spawnPoint;
    Engine::Scene::Ref<Shelter::ShelterCatalog> shelterCatalog;
    // The building placement; what it places is kept and saved at once.
    Engine::Scene::Ref<Shelter::ShelterObjectPlacement> shelterObjectPlacement;
    // Parent of the restored shelter objects.
    Engine::Scene::Ref<Engine::Scene::Transform> shelterObjectsContainer;
    // False sends every raid entry to the fixed raid map modal instead of the matchmaking.
    bool useMatchmaking = true;

    void EnterRaid(std::string locationSlug) override;
    bool IsProcessingRaid() const override { return isProcessingRaid; }
    // The running raid entry (empty before the first), for tests and diagnostics.
    const Engine::Async::Task<void>& RaidEntry() const { return raidEntry; }

    void ShowRaidModal();
    // Starts placing the catalog item of that id, with a warning without placement or catalog and an
    // error for an id the catalog does not hold.
    void StartShelterObjectPlacement(const std::string& catalogId);
    // A placement's record: kept (every later save writes it after the restored objects) and saved.
    void OnShelterObjectPlaced(std::shared_ptr<Data::ShelterObjectData> shelterData);
    void ShowQuestModal(Ui::Quest::QuestInfo quest);

    // Loads the progress document and applies it: the player's saved position, then the saved
    // objects. Only a document read from storage is applied; until a restore has applied one, saves
    // are refused, so a document that does not reflect storage is never written over it.
    Engine::Async::Task<void> LoadShelterStateAsync();
    // Replaces the restored objects by new ones made from the records, each from its catalog item's
    // template under shelterObjectsContainer. Records that cannot be made (no container, no catalog
    // item or template) are kept as they are and written back by every save.
    void InstantiateShelterObjects(std::vector<std::shared_ptr<Data::ShelterObjectData>> shelterObjects);
    // Writes the player's position and the shelter's records (the restored objects as they stand,
    // the records kept aside, then the placed ones in the order of placement) into the held document and
    // saves it; completes once the outcome is logged. Does nothing, with a warning, before a restore has
    // applied a stored document.
    Engine::Async::Task<void> SaveShelterStateAsync();

    const std::vector<Engine::Scene::Ref<Shelter::ShelterObject>>& InstantiatedShelterObjects() const {
        return instantiatedShelterObjects;
    }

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
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    Engine::Async::Task<void> Initialize();
    Engine::Async::Task<void> LoadShelterMapAsync();
    Engine::Async::Task<void> LoadMapBehindScreenAsync(std::string slug, void* loadingController);
    void SpawnPlayer();
    void InjectSpawned(Engine::Scene::GameObject& player);
    void FindUIControllers();
    void SubscribeToPlacement();
    Shelter::ShelterObject* CreateShelterObject(const Data::ShelterObjectData& record,
                                                Engine::Scene::Transform& parent);

    Engine::Async::Task<void> EnterRaidAsync(std::string locationSlug);
    Engine::Async::Task<bool> JoinQueueAsync(std::string locationSlug);
    Engine::Async::Task<std::optional<Models::MatchmakingStatus>> PollMatchmakingStatusAsync();
    Engine::Async::Task<std::optional<Models::AcceptMatchResponse>> AcceptMatchAsync();
    Engine::Async::Task<void> WithdrawFromMatchmakingAsync();
    void LoadRaidScene(const std::string& locationSlug, const Models::AcceptMatchResponse& match);
    void SubscribeMatchmaking();
    void UnsubscribeMatchmaking();
    void OnMatchmakingStateChanged(Interfaces::MatchmakingState state);
    void OnMatchLeft(const std::string& matchId);

    std::shared_ptr<Ui::LoadingScreen::ILoadingScreenService> loadingScreenService;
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
    Engine::Scene::Ref<Ui::Inventory::IInventoryScreen> inventoryController;
    Engine::Scene::Ref<Ui::Raid::IRaidModal> raidModalController;
    Engine::Scene::Ref<Ui::Quest::IQuestModal> questModalController;
    Engine::Async::Task<void> sequence;

    std::vector<Engine::Scene::Ref<Shelter::ShelterObject>> instantiatedShelterObjects;
    // Records of the document that have no object in the scene, in document order.
    std::vector<std::shared_ptr<Data::ShelterObjectData>> keptShelterRecords;
    // Records reported by placements since the scene started, in the order of placement.
    std::vector<std::shared_ptr<Data::ShelterObjectData>> placedShelterRecords;
    std::size_t placementSubscription = 0;
    // A restore has applied a document read from storage.
    bool isShelterRestored = false;

    bool isProcessingRaid = false;
    Engine::Async::Task<void> raidEntry;
    std::optional<std::uint64_t> stateChangedSubscription;
    std::optional<std::uint64_t> matchLeftSubscription;
};

}  // namespace SceneBootLoaders
