/*
 * Answers a use of the raid zone by logging it and asking the boot loader for the raid modal;
 * without a boot loader nothing opens.
 */
#include "game/shelter/Triggers/RaidZoneTrigger.h"

#include "game/core/Logging/Logger.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"

namespace Interactable {

void RaidZoneTrigger::Interact(std::string_view) {
    Logging::Logger::Info("Открываем выбор рейда", TAG);
    if (auto* boot = BootLoader()) {
        boot->ShowRaidModal();
    }
}

std::string RaidZoneTrigger::GetActionDescription(std::string_view) const {
    return "Отправиться в рейд";
}

}  // namespace Interactable
