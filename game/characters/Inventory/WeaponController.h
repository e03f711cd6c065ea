#pragma once
#include "engine/input/ActionEvent.h"
#include "engine/time/Clock.h"

namespace Characters {
class PlayerInput;
}
namespace Interfaces {
class IControllableCharacter;
}

namespace Inventory {

// Fires the owner's current weapon while the attack action is held. Shots follow the game clock, not
// the frames: one shot, then the next once the weapon's cooldown (DEFAULT_TIME_BETWEEN_ATTACKS when its
// definition gives none) has passed since the previous one was due, so a steady hold fires at the
// weapon's rate whatever the frame rate (at most one shot per frame). Releasing does not reset the pause. The
// owner and the clock outlive the controller. Main thread only.
class WeaponController final {
public:
    static constexpr float DEFAULT_TIME_BETWEEN_ATTACKS = 0.1f;

    WeaponController(Interfaces::IControllableCharacter* attacker, Characters::PlayerInput* input,
                     const Engine::Time::IClock& gameClock);
    ~WeaponController();
    WeaponController(const WeaponController&) = delete;
    WeaponController& operator=(const WeaponController&) = delete;

    // Called by the owner every frame, after its state machine's input step.
    void Attack();

    void SetAttackButtonDown(bool down) { attackBottonDown = down; }
    bool AttackButtonDown() const { return attackBottonDown; }
    // A shot was fired and the pause after it has not ended.
    bool IsAttacking() const { return attackBottonDown && gameClock->Now() < nextShotTime; }

private:
    bool attackBottonDown = false;
    double nextShotTime = -1.0e300;  // game time from which the next shot may go
    bool holding = false;            // fired during the current hold
    Interfaces::IControllableCharacter* attacker;
    Characters::PlayerInput* input;
    const Engine::Time::IClock* gameClock;
    Engine::Input::ActionEvent::HandlerId startedHandler = 0;
    Engine::Input::ActionEvent::HandlerId canceledHandler = 0;
};

}  // namespace Inventory
