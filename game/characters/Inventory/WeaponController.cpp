/*
 * Turns the attack button's state into timed shots. The input handlers only set a flag; Attack,
 * run each frame, reads it, checks the clock against nextShotTime and fires the inventory's
 * current weapon.
 */
#include "game/characters/Inventory/WeaponController.h"

#include "game/characters/Input/PlayerInput.h"
#include "game/characters/Inventory/InventoryController.h"
#include "game/characters/interfaces/IControllableCharacter.h"

namespace Inventory {

WeaponController::WeaponController(Interfaces::IControllableCharacter* owner,
                                   Characters::PlayerInput* ownerInput, const Engine::Time::IClock& clock)
    : attacker(owner), input(ownerInput), gameClock(&clock) {
    if (input != nullptr) {
        auto& attack = input->Combat().Attack();
        startedHandler = attack.Started().Add([this](const auto&) { attackBottonDown = true; });
        canceledHandler = attack.Canceled().Add([this](const auto&) { attackBottonDown = false; });
    }
}

// The handlers capture this and must be removed first, so the input has to outlive the controller.
WeaponController::~WeaponController() {
    if (input != nullptr) {
        auto& attack = input->Combat().Attack();
        attack.Started().Remove(startedHandler);
        attack.Canceled().Remove(canceledHandler);
    }
}

void WeaponController::Attack() {
    auto* inventory = attacker != nullptr ? attacker->Inventory() : nullptr;
    if (inventory == nullptr || inventory->CurrentWeapon == nullptr || !attackBottonDown) {
        holding = false;
        return;
    }
    // With a cooldown of 0.1 and a shot due at 1.00, a held frame at 1.03 fires and the next shot
    // is due at 1.10. If the following frame comes only at 1.25, more than a cooldown late, the
    // one after is due at 1.35.
    const double now = gameClock->Now();
    if (now < nextShotTime) {
        return;
    }
    auto* weapon = inventory->CurrentWeapon;
    const float cooldown = weapon->Cooldown() > 0.0f ? weapon->Cooldown() : DEFAULT_TIME_BETWEEN_ATTACKS;
    // Keep the cadence while the hold goes on; a new hold (or a late frame) starts it afresh.
    nextShotTime = (holding && now - nextShotTime < cooldown) ? nextShotTime + cooldown : now + cooldown;
    holding = true;
    weapon->Attack();
}

}  // namespace Inventory
