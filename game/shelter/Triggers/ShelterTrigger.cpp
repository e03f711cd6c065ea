#include "game/shelter/Triggers/ShelterTrigger.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Player/PlayerController.h"
#include "game/core/Logging/Logger.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"

namespace Interactable {

namespace {

Interactable::InteractableController* InteractionOf(Characters::Player::PlayerController* player) {
    return player != nullptr ? player->InteractableController() : nullptr;
}

}  // namespace

bool ShelterTrigger::CanInteract(std::string_view) const {
    return true;
}

void ShelterTrigger::Awake() {
    shelterBootLoader = Engine::Scene::Object::FindObjectOfType<SceneBootLoaders::ShelterBootLoader>();
    if (auto* shape = GetComponent<Engine::Physics::Collider2D>()) {
        shape->SetIsTrigger(true);
    }
}

void ShelterTrigger::OnDestroy() {
    if (auto* interaction = InteractionOf(lastPlayer.Get())) {
        interaction->UnsetCurrentInteractable(*this);
    }
}

void ShelterTrigger::OnTriggerEnter2D(Engine::Scene::GameObject& other) {
    auto* player = other.GetComponent<Characters::Player::PlayerController>();
    if (player == nullptr) {
        return;
    }
    if (auto* interaction = InteractionOf(player)) {
        interaction->SetCurrentInteractable(*this);
        lastPlayer = player;
    }
    Logging::Logger::Debug(EnterLine(), Tag());
}

void ShelterTrigger::OnTriggerExit2D(Engine::Scene::GameObject& other) {
    auto* player = other.GetComponent<Characters::Player::PlayerController>();
    if (player == nullptr) {
        return;
    }
    if (auto* interaction = InteractionOf(player)) {
        interaction->UnsetCurrentInteractable(*this);
    }
    if (const std::string line = ExitLine(); !line.empty()) {
        Logging::Logger::Debug(line, Tag());
    }
}

}  // namespace Interactable
