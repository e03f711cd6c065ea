#include "game/maps/Binding/LootCrateTrigger.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Player/PlayerController.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/Raid/ContainerViewController.h"

namespace Maps {

namespace {

Interactable::InteractableController* InteractionOf(Characters::Player::PlayerController* player) {
    return player != nullptr ? player->InteractableController() : nullptr;
}

}  // namespace

void LootCrateTrigger::Interact(std::string_view) {
    Ui::Raid::ContainerViewController* view = containerView.Get();
    if (view == nullptr) {
        Logging::Logger::Warning(
            "ContainerViewController не найден — контейнер '" + gameObject().Name() + "' не открыть", TAG);
        return;
    }
    Logging::Logger::Info("Открываем контейнер " + gameObject().Name(), TAG);
    view->OpenContainer(gameObject().Name());
}

bool LootCrateTrigger::CanInteract(std::string_view) const {
    return true;
}

std::string LootCrateTrigger::GetActionDescription(std::string_view) const {
    return "Открыть контейнер";
}

void LootCrateTrigger::Awake() {
    if (auto* shape = GetComponent<Engine::Physics::Collider2D>()) {
        shape->SetIsTrigger(true);
    }
}

void LootCrateTrigger::OnDestroy() {
    if (auto* interaction = InteractionOf(lastPlayer.Get())) {
        interaction->UnsetCurrentInteractable(*this);
    }
}

void LootCrateTrigger::OnTriggerEnter2D(Engine::Scene::GameObject& other) {
    auto* player = other.GetComponent<Characters::Player::PlayerController>();
    if (auto* interaction = InteractionOf(player)) {
        interaction->SetCurrentInteractable(*this);
        lastPlayer = player;
    }
}

void LootCrateTrigger::OnTriggerExit2D(Engine::Scene::GameObject& other) {
    auto* player = other.GetComponent<Characters::Player::PlayerController>();
    if (auto* interaction = InteractionOf(player)) {
        interaction->UnsetCurrentInteractable(*this);
    }
}

}  // namespace Maps
