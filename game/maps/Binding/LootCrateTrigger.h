#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/characters/interfaces/IInteractable.h"

#include <string>

namespace Characters::Player {
class PlayerController;
}
namespace Ui::Raid {
class ContainerViewController;
}

namespace Maps {

// A raid map's loot container: the player who walks into its area gets it as current interactable,
// and walking out clears it only when it is still this one; Use asks the container view for the
// contents of the container whose id is the object's name. Before it goes away it clears itself from
// the last player it was given to. Main thread only.
class LootCrateTrigger final : public Engine::Scene::Component, public Interfaces::IInteractable {
public:
    static constexpr const char* TAG = "LootCrate";

    // The scene's container view; Use does nothing without one.
    Engine::Scene::Ref<Ui::Raid::ContainerViewController> containerView;

    void Interact(std::string_view action) override;
    bool CanInteract(std::string_view action) const override;
    std::string GetActionDescription(std::string_view action) const override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Engine::Scene::GameObject& other) override;
    void OnTriggerExit2D(Engine::Scene::GameObject& other) override;

private:
    Engine::Scene::Ref<Characters::Player::PlayerController> lastPlayer;
};

}  // namespace Maps
