#pragma once
#include "engine/scene/Ref.h"
#include "game/characters/Player/PlayerInteractableTrigger.h"

#include <string>

namespace Ui::Raid {
class IContainerView;
}

namespace Maps {

// A raid map's loot container, used from within its area (see PlayerInteractableTrigger): Use asks
// the container view for the contents of the container whose id is the object's name. Main thread
// only.
class LootCrateTrigger final : public Characters::Player::PlayerInteractableTrigger {
public:
    static constexpr const char* TAG = "LootCrate";

    // The scene's container view; Use does nothing without one.
    Engine::Scene::Ref<Ui::Raid::IContainerView> containerView;

    void Interact(std::string_view action) override;
    bool CanInteract(std::string_view action) const override;
    std::string GetActionDescription(std::string_view action) const override;
};

}  // namespace Maps
