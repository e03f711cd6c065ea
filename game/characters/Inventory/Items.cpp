/*
 * Implements identity-based removal from containers, the lookup of a weapon's kind and cooldown in
 * its definition, and the rifle's shot. Attack goes from the weapon's view to the character behind
 * it, and asks the spawner for a shot at that character's spawn point.
 */
#include "game/characters/Inventory/Items.h"

#include "engine/core/Console.h"
#include "game/characters/Animation/AnimationViewRenderer.h"
#include "game/characters/interfaces/IControllableCharacter.h"
#include "game/characters/interfaces/IEntity.h"

#include <algorithm>

namespace Inventory {

void IContainer::RemoveItem(Item& item) {
    auto& list = Items();
    const auto found = std::find(list.begin(), list.end(), &item);
    if (found != list.end()) {
        list.erase(found);
    }
}

namespace Items {

Common::Items::WeaponTypes Weapon::WeaponType() const {
    // A dynamic_cast of a null pointer gives null, so a missing definition and one that is not a
    // WeaponSo take the same path.
    const auto* definition = dynamic_cast<const WeaponSo*>(properties.get());
    return definition != nullptr ? definition->weaponType : Common::Items::WeaponTypes::None;
}

float Weapon::Cooldown() const {
    const auto* definition = dynamic_cast<const WeaponSo*>(properties.get());
    // A result of 0 makes WeaponController fall back to its default pause.
    return definition != nullptr ? definition->cooldown : 0.0f;
}

void G36RifleWeapon::Attack() {
    auto* owner = View() != nullptr
                      ? dynamic_cast<Interfaces::IControllableCharacter*>(View()->GetCharacter())
                      : nullptr;
    if (owner == nullptr) {
        Engine::Console::Error("[G36RifleWeapon] Character is not IControllableCharacter");
        return;
    }
    if (spawner != nullptr) {
        spawner->SpawnShot(bulletPrefab, owner->BulletSpawnPoint());
    }
}

}  // namespace Items
}  // namespace Inventory
