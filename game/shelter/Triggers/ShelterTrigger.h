#pragma once
#include "engine/scene/Ref.h"
#include "game/characters/Player/PlayerInteractableTrigger.h"

#include <string>

namespace SceneBootLoaders {
class ShelterBootLoader;
}

namespace Interactable {

// A shelter map object the player uses with Use while standing in its area (see
// PlayerInteractableTrigger); on waking it also finds the scene's ShelterBootLoader, and it writes a
// debug line as the player walks in and out. Main thread only.
class ShelterTrigger : public Characters::Player::PlayerInteractableTrigger {
public:
    bool CanInteract(std::string_view action) const override;

protected:
    // The log tag and the debug lines of entering and leaving (empty: no line).
    virtual const char* Tag() const = 0;
    virtual std::string EnterLine() const = 0;
    virtual std::string ExitLine() const = 0;

    SceneBootLoaders::ShelterBootLoader* BootLoader() const { return shelterBootLoader.Get(); }

    void Awake() override;
    void OnPlayerEntered() override;
    void OnPlayerExited() override;

private:
    Engine::Scene::Ref<SceneBootLoaders::ShelterBootLoader> shelterBootLoader;
};

}  // namespace Interactable
