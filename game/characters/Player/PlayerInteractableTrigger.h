#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/characters/interfaces/IInteractable.h"

namespace Characters::Player {

class PlayerController;

// An area the player uses with Use while standing in it: on waking it makes its object's 2D collider
// a trigger; a player walking in gets it as current interactable, and walking out clears it only when
// it is still this one, so leaving one area never takes away the interactable of an overlapping one.
// Before it goes away it clears itself from the last player it was given to. Objects that are not a
// player pass through unnoticed. Main thread only.
class PlayerInteractableTrigger : public Engine::Scene::Component, public Interfaces::IInteractable {
protected:
    // Called after a player walked in or out (also when that player has no interaction controller).
    virtual void OnPlayerEntered() {}
    virtual void OnPlayerExited() {}

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Engine::Scene::GameObject& other) override;
    void OnTriggerExit2D(Engine::Scene::GameObject& other) override;

private:
    Engine::Scene::Ref<PlayerController> lastPlayer;
};

}  // namespace Characters::Player
