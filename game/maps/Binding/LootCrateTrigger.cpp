/*
 * Turns one use of the crate into one request to the container view, with the object's name as the
 * key; the action text plays no part.
 */
#include "game/maps/Binding/LootCrateTrigger.h"

#include "engine/scene/GameObject.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/interfaces/IContainerView.h"

namespace Maps {

void LootCrateTrigger::Interact(std::string_view) {
    Ui::Raid::IContainerView* view = containerView.Get();
    if (view == nullptr) {
        Logging::Logger::Warning(
            "ContainerViewController не найден — контейнер '" + gameObject().Name() + "' не открыть", TAG);
        return;
    }
    Logging::Logger::Info("Открываем контейнер " + gameObject().Name(), TAG);
    view->OpenContainer(gameObject().Name());
}

// Availability is not tied to the view, so a crate without one still offers its action.
bool LootCrateTrigger::CanInteract(std::string_view) const {
    return true;
}

std::string LootCrateTrigger::GetActionDescription(std::string_view) const {
    return "Открыть контейнер";
}

}  // namespace Maps
