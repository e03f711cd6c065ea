#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/characters/interfaces/ILocalPlayerController.h"
#include "game/characters/interfaces/IRemotePlayerController.h"

namespace Characters {

// The scene manager's template name of the one player object: it carries a component implementing
// Interfaces::ILocalPlayerController, one implementing Interfaces::IRemotePlayerController, and a 2D
// rigid body. The characters subsystem registers it; the match's spawn manager instantiates it.
inline constexpr const char* PLAYER_TEMPLATE_NAME = "Player";

// Turns the components of a player object that implement the local and the remote controller on or
// off, as whoever spawns the object decides; a controller the object lacks is skipped.
inline void SetPlayerControllersEnabled(Engine::Scene::GameObject& player, bool local, bool remote) {
    if (auto* controller = dynamic_cast<Engine::Scene::Component*>(
            player.GetComponent<Interfaces::ILocalPlayerController>())) {
        controller->SetEnabled(local);
    }
    if (auto* controller = dynamic_cast<Engine::Scene::Component*>(
            player.GetComponent<Interfaces::IRemotePlayerController>())) {
        controller->SetEnabled(remote);
    }
}

}  // namespace Characters
