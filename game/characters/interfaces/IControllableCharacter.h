#pragma once
#include "engine/core/Math.h"

namespace Inventory {
class InventoryController;
}
namespace Interactable {
class InteractableController;
}
namespace Characters::StateMachine {
class CharacterStateMachine;
}

namespace Interfaces {

// A character that carries things and acts: its inventory, interaction and state machine. Each
// accessor returns null while that part has not been built. Main thread only.
class IControllableCharacter {
public:
    virtual ~IControllableCharacter() = default;
    virtual Inventory::InventoryController* Inventory() = 0;
    virtual Interactable::InteractableController* InteractableController() = 0;
    // The world position of the template's bullet spawn point, where shots appear.
    virtual Engine::Vector2 BulletSpawnPoint() const = 0;
    virtual Characters::StateMachine::CharacterStateMachine* StateMachine() = 0;
};

}  // namespace Interfaces
