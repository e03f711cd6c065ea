#pragma once
#include "engine/input/ActionEvent.h"
#include "game/characters/Inventory/ChangeWeaponEvent.h"
#include "game/characters/Inventory/Items.h"

#include <array>
#include <vector>

namespace Characters {
class PlayerInput;
}
namespace Interfaces {
class IControllableCharacter;
class IMover;
}  // namespace Interfaces

namespace Inventory {

// A character's equipment: eleven slots (filled from its template, any may be empty), the current
// weapon and its kind, the weapon-change event, the items whose layers are drawn on the character and
// the five container slots. Items belong to the character's object; the controller only points at
// them. For the local player it follows the four weapon-select actions. Main thread only.
class InventoryController final {
public:
    explicit InventoryController(IItemSpawner* spawner = nullptr) : itemSpawner(spawner) {}
    ~InventoryController();
    InventoryController(const InventoryController&) = delete;
    InventoryController& operator=(const InventoryController&) = delete;

    Items::ClothingTop* ClothingTop = nullptr;
    Items::ClothingDown* ClothingDown = nullptr;
    Items::BodyArmor* Vest = nullptr;
    Items::Helmet* Headgear = nullptr;
    Items::Weapon* CurrentWeapon = nullptr;
    Items::Weapon* MeleeWeapon = nullptr;
    Items::Weapon* FirstWeapon = nullptr;
    Items::Weapon* SecondWeapon = nullptr;
    Items::Weapon* ThrowWeapon = nullptr;
    Items::Backpack* Backpack = nullptr;
    Items::SafeContainer* SafeContainer = nullptr;

    // The local player: binds the weapon-select actions of its input (when given).
    void Initialize(Interfaces::IControllableCharacter& owner, Characters::PlayerInput* input);
    // A non-player human: its equipment turns with its mover's direction.
    void Initialize(Interfaces::IControllableCharacter& owner, Interfaces::IMover* mover);
    bool IsInitialized() const { return isInitialized; }

    ::Inventory::ChangeWeaponEvent& ChangeWeaponEvent() { return changeWeaponEvent; }
    Common::Items::WeaponTypes CurrentWeaponType() const { return currentWeaponType; }
    const std::vector<Common::Animation::IAnimatedView*>& ViewsForProcessing() const {
        return viewsForProcessing;
    }
    const std::array<IContainer*, 5>& SlotsWithContainers() const { return slotsWithContainers; }

    // Empty: nothing, no event. Otherwise the kind from the definition, the weapon, then the event
    // (raised again when the same weapon is selected again).
    void ChangeWeapon(Items::Weapon* weapon);
    void SetCurrentWeapon(Items::Weapon* weapon);
    // A picked-up weapon template into the first free of FirstWeapon and SecondWeapon (both full:
    // nothing). The copy is drawn on the character and becomes the current weapon.
    void EquipWeapon(const Items::Weapon& weapon);
    void EquipFirstWeapon(const Items::Weapon& weapon);
    void EquipSecondWeapon(const Items::Weapon& weapon);
    void EquipClothingTop(Items::ClothingTop* item) { ClothingTop = item; }
    void EquipClothingDown(Items::ClothingDown* item) { ClothingDown = item; }
    void EquipVest(Items::BodyArmor* item) { Vest = item; }
    void EquipHeadGear(Items::Helmet* item) { Headgear = item; }
    void EquipMeleeWeapon(Items::Weapon* item) { MeleeWeapon = item; }
    void EquipThrowWeapon(Items::Weapon* item) { ThrowWeapon = item; }
    void EquipBackpack(Items::Backpack* item) { Backpack = item; }
    bool HasFirstWeapon() const { return FirstWeapon != nullptr; }
    bool HasSecondWeapon() const { return SecondWeapon != nullptr; }

    // The slot's item list itself, or null when the slot is empty.
    std::vector<Item*>* GetClothingTopItems() { return ItemsOf(ClothingTop); }
    std::vector<Item*>* GetClothingDownItems() { return ItemsOf(ClothingDown); }
    std::vector<Item*>* GetVestItems() { return ItemsOf(Vest); }
    std::vector<Item*>* GetBackpackItems() { return ItemsOf(Backpack); }
    std::vector<Item*>* GetSafeContainerItems() { return ItemsOf(SafeContainer); }

    template <typename T>
    std::vector<T*> GetItemsOfType() const {
        std::vector<T*> found;
        for (auto* container : slotsWithContainers) {
            if (container == nullptr) {
                continue;
            }
            for (auto* item : container->Items()) {
                if (auto* typed = dynamic_cast<T*>(item)) {
                    found.push_back(typed);
                }
            }
        }
        return found;
    }
    template <typename T>
    bool HasItemsOfType() const {
        return !GetItemsOfType<T>().empty();
    }
    // Removes one entry of the very item from the first container (in slot order) that holds it.
    void RemoveItem(Item& item);
    void UseItem(Item* item);

    // Every physics step: turns the equipment layers (with the Move action for the local player,
    // with the mover's direction otherwise). Nothing before initialization.
    void FixedUpdate();

private:
    void CommonInitialize();
    void BindInput();
    // A copy of the template into the slot, drawn on the character and made current.
    void EquipInto(Items::Weapon*& slot, const Items::Weapon& weapon);
    template <typename T>
    static std::vector<Item*>* ItemsOf(T* slot) {
        return slot != nullptr ? &static_cast<IContainer*>(slot)->Items() : nullptr;
    }

    IItemSpawner* itemSpawner;
    ::Inventory::ChangeWeaponEvent changeWeaponEvent;
    Common::Items::WeaponTypes currentWeaponType = Common::Items::WeaponTypes::None;
    std::vector<Common::Animation::IAnimatedView*> viewsForProcessing;
    std::array<IContainer*, 5> slotsWithContainers{};
    Characters::PlayerInput* input = nullptr;
    Interfaces::IControllableCharacter* character = nullptr;
    Interfaces::IMover* mover = nullptr;
    bool isInitialized = false;
    std::vector<std::pair<Engine::Input::ActionEvent*, Engine::Input::ActionEvent::HandlerId>> inputHandlers;
};

}  // namespace Inventory
