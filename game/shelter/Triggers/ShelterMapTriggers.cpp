#include "game/shelter/Triggers/ShelterMapTriggers.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/shelter/Triggers/QuestBoardTrigger.h"
#include "game/shelter/Triggers/RaidZoneTrigger.h"

namespace Interactable {

namespace {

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

void ShelterMapTriggers::Inject(Engine::Di::Container& container) {
    eventBus = container.TryResolve<Services::IEventBus>();
}

void ShelterMapTriggers::Start() {
    if (eventBus) {
        eventBus->Subscribe(
            Services::EventHandler<Events::MapLoadedEvent>::Of(this, &ShelterMapTriggers::OnMapLoaded));
    }
}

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
}

}  // namespace Interactable
