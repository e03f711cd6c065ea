/*
 * Gives the shelter's triggers their shared behaviour: the boot loader is looked up on waking, and
 * the subclass's own lines are logged under its tag.
 */
#include "game/shelter/Triggers/ShelterTrigger.h"

#include "engine/scene/Object.h"
#include "game/core/Logging/Logger.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"

namespace Interactable {

bool ShelterTrigger::CanInteract(std::string_view) const {
    return true;
}

void ShelterTrigger::Awake() {
    // Found before the base class wakes, so BootLoader() is already usable there.
    shelterBootLoader = Engine::Scene::Object::FindObjectOfType<SceneBootLoaders::ShelterBootLoader>();
    PlayerInteractableTrigger::Awake();
}

void ShelterTrigger::OnPlayerEntered() {
    Logging::Logger::Debug(EnterLine(), Tag());
}

void ShelterTrigger::OnPlayerExited() {
    if (const std::string line = ExitLine(); !line.empty()) {
        Logging::Logger::Debug(line, Tag());
    }
}

}  // namespace Interactable
