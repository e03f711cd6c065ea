#pragma once
#include "game/characters/interfaces/IInteractable.h"

#include <functional>

namespace Interfaces {
class IControllableCharacter;
}

namespace Inventory {

namespace Items {
class Weapon;
}

enum class PickUpType { Weapon = 0, Ammo = 1 };

// A thing on the ground that the local player picks up with Use: a weapon goes into the first free
// weapon slot; the pickup is then destroyed (also when nothing could be equipped). A used pickup does
// nothing on a second Interact. The scene side
// tells it when the local player enters or leaves its area and destroys its object on request.
// Main thread only.
class PickupItem final : public Interfaces::IInteractable {
public:
    PickupItem(PickUpType type, const Items::Weapon* prefab, std::function<void()> destroySelf)
        : pickUpType(type), itemPrefab(prefab), destroy(std::move(destroySelf)) {}

    // The local player entered or left the area: it becomes, or stops being, the player's current
    // interactable (leaving clears only this pickup, never another interactable made current since).
    void OnPlayerEnter(Interfaces::IControllableCharacter& player);
    void OnPlayerExit(Interfaces::IControllableCharacter& player);

    void Interact(std::string_view action) override;
    bool CanInteract(std::string_view) const override { return true; }
    std::string GetActionDescription(std::string_view) const override { return "Подобрать предмет"; }
    void Pickup();

    PickUpType Type() const { return pickUpType; }
    bool IsUsed() const { return used; }

    // Stops being the current interactable of the player that last entered or left. The scene side
    // calls it when the pickup's object is destroyed while that player lives.
    void Release();

private:
    PickUpType pickUpType;
    const Items::Weapon* itemPrefab;
    std::function<void()> destroy;
    Interfaces::IControllableCharacter* character = nullptr;
    bool used = false;
};

}  // namespace Inventory
