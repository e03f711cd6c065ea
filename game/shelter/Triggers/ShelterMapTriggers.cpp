/*
 * Turns specially named objects of a loaded map into quest boards, raid zones and raid exits. The
 * event bus is resolved in Inject, so that must run before Start, which subscribes to the map
 * event that drives all the work here. An object that already has the component is left as it is,
 * so a second event for the same map adds nothing twice.
 */
#include "game/shelter/Triggers/ShelterMapTriggers.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/shelter/RaidExitZone.h"
#include "game/shelter/RaidZoneManager.h"
#include "game/shelter/Triggers/QuestBoardTrigger.h"
#include "game/shelter/Triggers/RaidZoneTrigger.h"

namespace Interactable {

namespace {

// Trigger must be a component type with a static TAG, which the log line reads.
template <typename Trigger>
void AttachTo(Engine::Scene::GameObject* mapRoot, const char* prefix) {
    for (Engine::Scene::GameObject* object :
         Maps::MapObjectFinder::FindAllByPrefix(mapRoot, prefix).ToVector()) {
        if (object->GetComponent<Trigger>() == nullptr) {
            object->AddComponent<Trigger>();
            Logging::Logger::Info("Объект карты '" + object->Name() + "' стал триггером " + Trigger::TAG,
                                  ShelterMapTriggers::TAG);
        }
    }
}

}  // namespace

// The bus stays null when none is registered, which is why Start and OnDestroy both test it.
void ShelterMapTriggers::Inject(Engine::Di::Container& container) {
    eventBus = container.TryResolve<Services::IEventBus>();
}

void ShelterMapTriggers::Start() {
    if (eventBus) {
        eventBus->Subscribe(
            Services::EventHandler<Events::MapLoadedEvent>::Of(this, &ShelterMapTriggers::OnMapLoaded));
    }
}

// The handler is built anew, so it must name the same object and method as in Start to match that
// subscription.
void ShelterMapTriggers::OnDestroy() {
    if (eventBus) {
        eventBus->Unsubscribe(
            Services::EventHandler<Events::MapLoadedEvent>::Of(this, &ShelterMapTriggers::OnMapLoaded));
    }
}

void ShelterMapTriggers::OnMapLoaded(const Events::MapLoadedEvent& evt) {
    Engine::Scene::GameObject* root = evt.MapRoot.Get();
    if (root == nullptr) {
        return;
    }
    AttachTo<QuestBoardTrigger>(root, QUEST_BOARD_PREFIX);
    AttachTo<RaidZoneTrigger>(root, RAID_ZONE_PREFIX);
    PlaceExitZones(root);
}

// An exit zone on each "raid_exit" object, for the location of its "target_location_slug" (the
// zone's own default without one); the zone manager then knows the map's zones.
void ShelterMapTriggers::PlaceExitZones(Engine::Scene::GameObject* mapRoot) {
    for (Engine::Scene::GameObject* object :
         Maps::MapObjectFinder::FindAllByPrefix(mapRoot, RAID_EXIT_PREFIX).ToVector()) {
        if (object->GetComponent<Shelter::RaidExitZone>() != nullptr) {
            continue;
        }
        auto& zone = object->AddComponent<Shelter::RaidExitZone>();
        // The zone's current value is passed as the fallback, so a missing property leaves the
        // default in place.
        zone.locationSlug =
            Maps::MapObjectFinder::GetStringProperty(object, "target_location_slug", zone.locationSlug);
        zone.zoneName = Maps::MapObjectFinder::GetStringProperty(object, "raid_name", zone.zoneName);
        Logging::Logger::Info(
            "Объект карты '" + object->Name() + "' стал выходом в рейд " + zone.locationSlug, TAG);
    }
    // Gathering comes after the loop, when each new zone already has its slug and name.
    if (auto* manager = Shelter::RaidZoneManager::Instance()) {
        manager->GatherZones();
    }
}

}  // namespace Interactable
