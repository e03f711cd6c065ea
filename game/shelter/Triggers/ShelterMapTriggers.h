#pragma once
#include "engine/scene/Component.h"

#include <memory>

namespace Events {
struct MapLoadedEvent;
}
namespace Services {
class IEventBus;
}
namespace Engine::Scene {
class GameObject;
}

namespace Interactable {

// Puts the shelter's usable things on a placed map, when MapLoadedEvent arrives: a QuestBoardTrigger on
// each object whose name begins with "quest_board" and a RaidZoneTrigger on each beginning with
// "raid_zone", and a RaidExitZone on each beginning with "raid_exit" (names compared ignoring case). Without
// an event bus it does nothing. Main thread only.
class ShelterMapTriggers final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "ShelterMapTriggers";
    static constexpr const char* QUEST_BOARD_PREFIX = "quest_board";
    static constexpr const char* RAID_ZONE_PREFIX = "raid_zone";
    static constexpr const char* RAID_EXIT_PREFIX = "raid_exit";

    void Inject(Engine::Di::Container& container) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnMapLoaded(const Events::MapLoadedEvent& evt);
    void PlaceExitZones(Engine::Scene::GameObject* mapRoot);

    std::shared_ptr<Services::IEventBus> eventBus;
};

}  // namespace Interactable
