#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/characters/interfaces/IInteractable.h"

#include <string>

namespace Characters::Player {
class PlayerController;
}
namespace SceneBootLoaders {
class ShelterBootLoader;
}

namespace Interactable {

// A shelter map object the player uses with Use while standing in its area: on waking it finds the
// scene's ShelterBootLoader and makes its object's 2D collider a trigger; a player walking in gets it
// as current interactable, and walking out clears it only when it is still this one, so leaving one
// area never takes away the interactable of an overlapping one. Before it goes away it clears itself
// from the last player it was given to. Main thread only.
class ShelterTrigger : public Engine::Scene::Component, public Interfaces::IInteractable {
public:
    bool CanInteract(std::string_view action) const override;

protected:
    // The log tag and the debug lines of entering and leaving (empty: no line).
    virtual const char* Tag() const = 0;
    virtual std::string EnterLine() const = 0;
    virtual std::string ExitLine() const = 0;

    SceneBootLoaders::ShelterBootLoader* BootLoader() const { return shelterBootLoader.Get(); }

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Engine::Scene::GameObject& other) override;
    void OnTriggerExit2D(Engine::Scene::GameObject& other) override;

private:
    Engine::Scene::Ref<SceneBootLoaders::ShelterBootLoader> shelterBootLoader;
    Engine::Scene::Ref<Characters::Player::PlayerController> lastPlayer;
};

}  // namespace Interactable
