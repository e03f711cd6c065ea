/*
 * Wires a character's equipment slots to weapon selection, container searches and layer drawing.
 * Either Initialize stores the owner and its source of direction, then CommonInitialize builds
 * viewsForProcessing, which FixedUpdate walks, and slotsWithContainers, which the item searches
 * walk. Key presses and newly equipped copies both end in ChangeWeapon, which raises the event.
 * Slots have to be filled before Initialize, since both lists are built from them just once;
 * afterwards only EquipInto adds to the drawn list.
 */
#include "game/characters/Inventory/InventoryController.h"

#include "game/characters/Animation/AnimationViewRenderer.h"
#include "game/characters/Input/PlayerInput.h"
#include "game/characters/interfaces/IControllableCharacter.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/IMover.h"

#include <algorithm>

namespace Inventory {

// The handlers capture this, so they must be gone before the controller is. The stored event
// pointers are dereferenced here, so the player input has to outlive the controller.
InventoryController::~InventoryController() {
    for (const auto& [event, id] : inputHandlers) {
        event->Remove(id);
    }
}

void InventoryController::Initialize(Interfaces::IControllableCharacter& owner,
                                     Characters::PlayerInput* ownerInput) {
    character = &owner;
    if (ownerInput != nullptr) {
        input = ownerInput;
        BindInput();
    }
    CommonInitialize();
}

void InventoryController::Initialize(Interfaces::IControllableCharacter& owner,
                                     Interfaces::IMover* ownerMover) {
    character = &owner;
    mover = ownerMover;
    CommonInitialize();
}

void InventoryController::BindInput() {
    // Captures a pointer to the slot member, not the weapon in it, so a press selects whatever the
    // slot holds at that moment, including a weapon equipped after binding. With an empty slot the
    // press ends in ChangeWeapon's null check.
    auto bind = [this](Engine::Input::InputAction& action, Items::Weapon* InventoryController::*slot) {
        auto& started = action.Started();
        inputHandlers.emplace_back(&started,
                                   started.Add([this, slot](const auto&) { ChangeWeapon(this->*slot); }));
    };
    auto combat = input->Combat();
    bind(combat.MeleeWeapon(), &InventoryController::MeleeWeapon);
    bind(combat.FirstWeapon(), &InventoryController::FirstWeapon);
    bind(combat.SecondWeapon(), &InventoryController::SecondWeapon);
    bind(combat.ThrowWeapon(), &InventoryController::ThrowWeapon);
}

void InventoryController::CommonInitialize() {
    if (isInitialized) {
        return;
    }
    viewsForProcessing.clear();
    const std::array<Common::Animation::IAnimatedView*, 9> listed{ClothingTop,  ClothingDown, Vest,
                                                                  Headgear,     MeleeWeapon,  FirstWeapon,
                                                                  SecondWeapon, ThrowWeapon,  Backpack};
    for (auto* view : listed) {
        if (view != nullptr) {
            viewsForProcessing.push_back(view);
        }
    }
    // Picks the starting weapon without raising the event; currentWeaponType keeps its value until
    // ChangeWeapon runs. With an empty FirstWeapon, CurrentWeapon stays as it was.
    SetCurrentWeapon(FirstWeapon);
    // The order here is the search order of GetItemsOfType and RemoveItem. Empty slots stay in as
    // null, so each walk has to skip them.
    slotsWithContainers = {ClothingTop, ClothingDown, Vest, Backpack, SafeContainer};
    auto* entity = dynamic_cast<Interfaces::IEntity*>(character);
    for (auto* item : viewsForProcessing) {
        if (item->View() != nullptr && entity != nullptr) {
            item->View()->Initialize(*entity, input);
        }
    }
    isInitialized = true;
}

void InventoryController::ChangeWeapon(Items::Weapon* weapon) {
    if (weapon == nullptr) {
        return;
    }
    // Kind and weapon are stored before the event because subscribers run inside Invoke and may
    // read either from the controller.
    currentWeaponType = weapon->WeaponType();
    CurrentWeapon = weapon;
    changeWeaponEvent.Invoke(currentWeaponType);
}

void InventoryController::SetCurrentWeapon(Items::Weapon* weapon) {
    if (weapon != nullptr) {
        CurrentWeapon = weapon;
    }
}

void InventoryController::EquipWeapon(const Items::Weapon& weapon) {
    if (FirstWeapon == nullptr) {
        EquipFirstWeapon(weapon);
    } else if (SecondWeapon == nullptr) {
        EquipSecondWeapon(weapon);
    }
}

namespace {

Items::Weapon* MakeCopy(IItemSpawner* spawner, const Items::Weapon& weapon,
                        Interfaces::IControllableCharacter* owner) {
    return spawner != nullptr && owner != nullptr ? spawner->CreateWeapon(weapon, *owner) : nullptr;
}

}  // namespace

void InventoryController::EquipFirstWeapon(const Items::Weapon& weapon) {
    EquipInto(FirstWeapon, weapon);
}

void InventoryController::EquipSecondWeapon(const Items::Weapon& weapon) {
    EquipInto(SecondWeapon, weapon);
}

// Makes the copy first, so a failed copy leaves the slot, the current weapon and the drawn list
// untouched. The slot is a reference to the pointer member, which lets both equip methods share
// these steps.
void InventoryController::EquipInto(Items::Weapon*& slot, const Items::Weapon& weapon) {
    auto* copy = MakeCopy(itemSpawner, weapon, character);
    if (copy == nullptr) {
        return;
    }
    slot = copy;
    if (auto* entity = dynamic_cast<Interfaces::IEntity*>(character);
        entity != nullptr && copy->View() != nullptr) {
        copy->View()->Initialize(*entity, input);
    }
    viewsForProcessing.push_back(copy);
    ChangeWeapon(copy);
}

void InventoryController::RemoveItem(Item& item) {
    for (auto* container : slotsWithContainers) {
        if (container == nullptr) {
            continue;
        }
        auto& list = container->Items();
        if (std::find(list.begin(), list.end(), &item) != list.end()) {
            container->RemoveItem(item);
            return;
        }
    }
}

void InventoryController::UseItem(Item* item) {
    if (item == nullptr || !HasItemsOfType<Item>()) {
        return;
    }
    if (dynamic_cast<Items::Consumable*>(item) != nullptr) {
        RemoveItem(*item);
    } else if (auto* weapon = dynamic_cast<Items::Weapon*>(item)) {
        if (FirstWeapon == nullptr) {
            EquipFirstWeapon(*weapon);
        } else if (SecondWeapon == nullptr) {
            EquipSecondWeapon(*weapon);
        }
    }
}

void InventoryController::FixedUpdate() {
    if (!isInitialized) {
        return;
    }
    for (auto* item : viewsForProcessing) {
        auto* view = item != nullptr ? item->View() : nullptr;
        if (view == nullptr || !view->IsInitialized()) {
            continue;
        }
        // The local player's views were given the input when they were initialized, so they are
        // passed no direction; others get the mover's, or a zero vector without a mover.
        if (input != nullptr) {
            view->UpdateView(std::nullopt);
        } else {
            view->UpdateView(mover != nullptr ? mover->GetDirection() : Engine::Vector2{});
        }
    }
}

}  // namespace Inventory
