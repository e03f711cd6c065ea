/*
 * Offers its object to an entering player's interaction controller and withdraws it on exit or
 * destruction, through one lookup that turns a missing player or controller into null.
 */
#include "game/characters/Player/PlayerInteractableTrigger.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Player/PlayerController.h"

namespace Characters::Player {

namespace {

Interactable::InteractableController* InteractionOf(PlayerController* player) {
    return player != nullptr ? player->InteractableController() : nullptr;
}

}  // namespace

void PlayerInteractableTrigger::Awake() {
    if (auto* shape = GetComponent<Engine::Physics::Collider2D>()) {
        shape->SetIsTrigger(true);
    }
}

void PlayerInteractableTrigger::OnDestroy() {
    // lastPlayer stays unset until a player with an interaction controller has entered, so the
    // lookup yields null and nothing is withdrawn for an area nobody used.
    if (auto* interaction = InteractionOf(lastPlayer.Get())) {
        interaction->UnsetCurrentInteractable(*this);
    }
}

void PlayerInteractableTrigger::OnTriggerEnter2D(Engine::Scene::GameObject& other) {
    auto* player = other.GetComponent<PlayerController>();
    if (player == nullptr) {
        return;
    }
    if (auto* interaction = InteractionOf(player)) {
        interaction->SetCurrentInteractable(*this);
        // Remembered only once the controller has received this area, which is exactly when
        // OnDestroy has something to withdraw.
        lastPlayer = player;
    }
    // Runs after the registration, so an override already finds this area handed to the
    // controller.
    OnPlayerEntered();
}

void PlayerInteractableTrigger::OnTriggerExit2D(Engine::Scene::GameObject& other) {
    auto* player = other.GetComponent<PlayerController>();
    if (player == nullptr) {
        return;
    }
    if (auto* interaction = InteractionOf(player)) {
        interaction->UnsetCurrentInteractable(*this);
    }
    OnPlayerExited();
}

}  // namespace Characters::Player
