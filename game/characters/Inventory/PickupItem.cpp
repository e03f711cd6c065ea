#include "game/characters/Inventory/PickupItem.h"

#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Inventory/InventoryController.h"
#include "game/characters/interfaces/IControllableCharacter.h"

namespace Inventory {

void PickupItem::Release() {
    if (character == nullptr) {
        return;
    }
    if (auto* interaction = character->InteractableController()) {
        interaction->UnsetCurrentInteractable(*this);
    }
}

void PickupItem::OnPlayerEnter(Interfaces::IControllableCharacter& player) {
    if (used) {
        return;
    }
    character = &player;
    if (auto* interaction = player.InteractableController()) {
        interaction->SetCurrentInteractable(*this);
    }
}

void PickupItem::OnPlayerExit(Interfaces::IControllableCharacter& player) {
    if (auto* interaction = player.InteractableController()) {
        interaction->UnsetCurrentInteractable(*this);
    }
    character = &player;
}

void PickupItem::Interact(std::string_view /*action*/) {
    if (used) {
        return;
    }
    Pickup();
    // Still current for the rest of this press (the state machine plays the using animation), but
    // used up: the scene side releases it when its object is destroyed at the end of the frame.
    used = true;
    if (destroy) {
        destroy();
    }
}

void PickupItem::Pickup() {
    if (pickUpType != PickUpType::Weapon || itemPrefab == nullptr || character == nullptr) {
        return;
    }
    auto* inventory = character->Inventory();
    // Only an initialized inventory (the local player's) can take the weapon.
    if (inventory != nullptr && inventory->IsInitialized()) {
        inventory->EquipWeapon(*itemPrefab);
    }
}

}  // namespace Inventory
