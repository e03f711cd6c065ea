#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Engine::Scene {
class GameObject;
}
namespace Events {
struct MapLoadedEvent;
struct RaidEntryDismissedEvent;
struct RaidEntryRequestedEvent;
}  // namespace Events
namespace Interfaces {
class IRaidLauncher;
}
namespace Services {
class IEventBus;
}
namespace Ui::Control {
class FollowCamera;
}
namespace Ui::Raid {
class IContainerView;
class IRaidModal;
}  // namespace Ui::Raid

namespace Maps {

// Binds a placed map into a location scene (the shelter and the raids) when MapLoadedEvent arrives:
// the "camera_bounds" object's collider becomes the follow camera's confining shape (and a trigger, so
// nothing bumps into it), every "raid_entry_" object becomes a RaidEntryZone with a trigger, every
// "loot_crate_" / "locked_crate_" object a LootCrateTrigger whose Use opens the container named like
// the object in the scene's container view, and each
// tile layer named "collision" becomes one static composite of cell boxes on the "Walls" physics
// layer, its tiles no longer drawn. The binding is done when the publisher's call returns. A zone's
// RaidEntryRequestedEvent shows the raid map modal with that one location, RaidEntryDismissedEvent
// closes it, and the modal's start button asks the raid launcher for the raid, one start at a time.
// Main thread only.
class LocationGameplayController final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "LocationGameplay";

    void Inject(Engine::Di::Container& container) override;

    // Designer settings; when empty, the first of the scene (inactive ones included) is taken on wake.
    Engine::Scene::Ref<Ui::Control::FollowCamera> followCamera;
    Engine::Scene::Ref<Ui::Raid::IRaidModal> raidModalController;
    Engine::Scene::Ref<Ui::Raid::IContainerView> containerView;

    // The difficulty's label in the modal: "easy", "medium" and "hard" (exactly so) have Russian
    // labels; anything else is shown as written.
    static std::string DifficultyLabel(const std::string& difficulty);
    // Makes every tile layer named "collision" (any letter case) under the root solid, as described
    // above; returns the number of cells made solid.
    static int BuildCollisionColliders(Engine::Scene::GameObject& mapRoot);

    bool IsProcessingRaid() const { return isProcessingRaid; }
    // The running raid start (empty before the first), for tests and diagnostics.
    const Engine::Async::Task<void>& RaidStart() const { return raidStart; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnMapLoaded(const Events::MapLoadedEvent& evt);
    void ResolveMapObjects(Engine::Scene::GameObject& mapRoot);
    void BindCameraBounds(Engine::Scene::GameObject& mapRoot);
    void BindRaidEntries(Engine::Scene::GameObject& mapRoot);
    void BindLootCrates(Engine::Scene::GameObject& mapRoot);
    void OnRaidEntryRequested(const Events::RaidEntryRequestedEvent& evt);
    void OnRaidEntryDismissed(const Events::RaidEntryDismissedEvent& evt);
    Engine::Async::Task<void> OnRaidStartFromModal(std::string locationSlug);
    void Subscribe(bool subscribe);

    std::shared_ptr<Services::IEventBus> eventBus;
    std::shared_ptr<Interfaces::IRaidLauncher> raidLauncher;
    Engine::Di::Container* container = nullptr;
    bool isProcessingRaid = false;
    bool subscribed = false;
    std::size_t modalHandler = 0;
    Engine::Async::Task<void> raidStart;
};

}  // namespace Maps
