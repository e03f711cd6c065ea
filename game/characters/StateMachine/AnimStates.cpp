/*
 * Drives the animator parameters of a character's views: each state starts its own on Enter, stops
 * it on Exit and asks the state machine for a successor from Update. Update first runs the base
 * class tests for working, using and attacking, then the state's own. Movement states choose by
 * weapon kind, movement input and the running flag in the shared Data. Timed states arm one
 * delayed call per period; its Stop clears the flag before asking for idle, since a flag still set
 * would lead straight back. The attacking state remembers the weapon kind it started with.
 */
#include "game/characters/StateMachine/AnimStates.h"

#include "game/characters/Animation/AnimationView.h"
#include "game/characters/StateMachine/CharacterStateMachine.h"

namespace Characters::StateMachine::AnimStates {

using Common::Animation::AnimationView;
using Common::Items::WeaponTypes;

// ---- the movement family -------------------------------------------------------------------------

void IdlingAnimationState::Enter() {
    // Subscribing comes before the weapon check, so the subscriptions exist whichever way Enter
    // ends, and Exit has something to undo in both cases.
    AddEventSubscriptions();
    if (CheckWeapon()) {
        // Another state has been asked for, so starting the idle parameter here would compete with
        // the one that state starts.
        return;
    }
    ForEachView(&AnimationView::StartIdling);
}
void IdlingAnimationState::Exit() {
    RemoveEventSubscriptions();
    ForEachView(&AnimationView::StopIdling);
}
// Plain idling also serves a held pistol, as there is no pistol idle state; a rifle is the one
// kind that leads away from here.
bool IdlingAnimationState::CheckWeapon() {
    if (IsRifleAnim()) {
        StateSwitcher->SwitchState<IdlingRifleAnimationState>();
        return true;
    }
    return false;
}
void IdlingAnimationState::Update() {
    // The shared transitions come first, so working, using or attacking is considered before any
    // movement.
    BaseAnimationState::Update();
    CheckWeapon();
    // Without movement input the state stays idle even if the running flag is set; a held run key
    // alone does not start a gait.
    if (IsMovementInputZero()) {
        return;
    }
    // Picks the gait by the running flag and the variant by the weapon. With IsRunning true and a
    // pistol held, for example, the result is RunningPistolAnimationState. There is no rifle
    // branch because CheckWeapon handles that kind.
    if (Data->IsRunning) {
        if (IsPistolAnim()) {
            StateSwitcher->SwitchState<RunningPistolAnimationState>();
        } else {
            StateSwitcher->SwitchState<RunningAnimationState>();
        }
    } else if (IsPistolAnim()) {
        StateSwitcher->SwitchState<WalkingPistolAnimationState>();
    } else {
        StateSwitcher->SwitchState<WalkingAnimationState>();
    }
}

void IdlingRifleAnimationState::Enter() {
    AddEventSubscriptions();
    if (CheckWeapon()) {
        return;
    }
    ForEachView(&AnimationView::StartIdlingRifle);
}
void IdlingRifleAnimationState::Exit() {
    RemoveEventSubscriptions();
    ForEachView(&AnimationView::StopIdlingRifle);
}
// Tests the exact opposite of the check in IdlingAnimationState, so for one and the same weapon
// the two idle states cannot keep sending each other back and forth.
bool IdlingRifleAnimationState::CheckWeapon() {
    if (!IsRifleAnim()) {
        StateSwitcher->SwitchState<IdlingAnimationState>();
        return true;
    }
    return false;
}
void IdlingRifleAnimationState::Update() {
    BaseAnimationState::Update();
    CheckWeapon();
    if (IsMovementInputZero()) {
        return;
    }
    // The weapon needs no test here: the rifle gaits run CheckGait in their own Enter and move on
    // to another variant if the held kind differs.
    if (Data->IsRunning) {
        StateSwitcher->SwitchState<RunningRifleAnimationState>();
    } else {
        StateSwitcher->SwitchState<WalkingRifleAnimationState>();
    }
}

// A walking or running state: Plain, Rifle and Pistol are the three variants of its gait, Own the
// variant the state is. Switches to the variant of the held weapon kind; true when it switched.
template <typename Own, typename Plain, typename Rifle, typename Pistol>
static bool CheckGait(CharacterStateMachine& machine, bool rifle, bool pistol) {
    // Each block is compiled out when its target is the state itself, so a state cannot switch to
    // itself here. For WalkingRifleAnimationState with a pistol in hand, rifle is false and pistol
    // true: the plain test fails, the rifle block does not exist, and the last block switches to
    // WalkingPistolAnimationState.
    if constexpr (!std::is_same_v<Own, Plain>) {
        if (!rifle && !pistol) {
            machine.SwitchState<Plain>();
            return true;
        }
    }
    if constexpr (!std::is_same_v<Own, Rifle>) {
        if (rifle) {
            machine.SwitchState<Rifle>();
            return true;
        }
    }
    // The caller must not pass rifle and pistol both true: the rifle state would then hand over to
    // the pistol state, and the pistol state back to the rifle state.
    if constexpr (!std::is_same_v<Own, Pistol>) {
        if (pistol) {
            machine.SwitchState<Pistol>();
            return true;
        }
    }
    // Reached when the held kind matches Own, which tells Enter to go on and start its parameter.
    return false;
}

// Generates the four methods of a gait state. Param is pasted into the names Start and Stop plus
// Param, so it must match a pair of AnimationView methods. Other is the same weapon variant in the
// opposite gait, and OtherWhenRunning is the value of IsRunning that leads there: walking states
// pass true and leave once running is set, running states pass false and leave once it is cleared.
// Idle is the state for zero movement input.
#define CHARACTERS_GAIT_STATE(Class, Param, Plain, Rifle, Pistol, Idle, Other, OtherWhenRunning)      \
    void Class::Enter() {                                                                             \
        AddEventSubscriptions();                                                                      \
        if (CheckWeapon()) {                                                                          \
            return;                                                                                   \
        }                                                                                             \
        ForEachView(&AnimationView::Start##Param);                                                    \
    }                                                                                                 \
    void Class::Exit() {                                                                              \
        RemoveEventSubscriptions();                                                                   \
        ForEachView(&AnimationView::Stop##Param);                                                     \
    }                                                                                                 \
    bool Class::CheckWeapon() {                                                                       \
        return CheckGait<Class, Plain, Rifle, Pistol>(*StateSwitcher, IsRifleAnim(), IsPistolAnim()); \
    }                                                                                                 \
    void Class::Update() {                                                                            \
        BaseAnimationState::Update();                                                                 \
        CheckWeapon();                                                                                \
        if (IsMovementInputZero()) {                                                                  \
            StateSwitcher->SwitchState<Idle>();                                                       \
        }                                                                                             \
        if (Data->IsRunning == (OtherWhenRunning)) {                                                  \
            StateSwitcher->SwitchState<Other>();                                                      \
        }                                                                                             \
    }

// One of the three variants has to be Class itself, because otherwise CheckGait would find a
// matching switch for every weapon and the state could not hold. The rifle gaits come to rest in
// IdlingRifleAnimationState, the plain and pistol gaits in IdlingAnimationState, in line with the
// two idle states above.
CHARACTERS_GAIT_STATE(WalkingAnimationState, Walking, WalkingAnimationState, WalkingRifleAnimationState,
                      WalkingPistolAnimationState, IdlingAnimationState, RunningAnimationState, true)
CHARACTERS_GAIT_STATE(WalkingRifleAnimationState, WalkingRifle, WalkingAnimationState,
                      WalkingRifleAnimationState, WalkingPistolAnimationState, IdlingRifleAnimationState,
                      RunningRifleAnimationState, true)
CHARACTERS_GAIT_STATE(WalkingPistolAnimationState, WalkingPistol, WalkingAnimationState,
                      WalkingRifleAnimationState, WalkingPistolAnimationState, IdlingAnimationState,
                      RunningPistolAnimationState, true)
CHARACTERS_GAIT_STATE(RunningAnimationState, Running, RunningAnimationState, RunningRifleAnimationState,
                      RunningPistolAnimationState, IdlingAnimationState, WalkingAnimationState, false)
CHARACTERS_GAIT_STATE(RunningRifleAnimationState, RunningRifle, RunningAnimationState,
                      RunningRifleAnimationState, RunningPistolAnimationState, IdlingRifleAnimationState,
                      WalkingRifleAnimationState, false)
CHARACTERS_GAIT_STATE(RunningPistolAnimationState, RunningPistol, RunningAnimationState,
                      RunningRifleAnimationState, RunningPistolAnimationState, IdlingAnimationState,
                      WalkingPistolAnimationState, false)
#undef CHARACTERS_GAIT_STATE

// ---- the timed family ----------------------------------------------------------------------------

#define CHARACTERS_TIMED_STATE_BODY(Class, Param, Flag, Duration)                              \
    void Class::Enter() {                                                                      \
        AddEventSubscriptions();                                                               \
        ForEachView(&AnimationView::Start##Param);                                             \
    }                                                                                          \
    void Class::Exit() {                                                                       \
        RemoveEventSubscriptions();                                                            \
        ForEachView(&AnimationView::Stop##Param);                                              \
    }                                                                                          \
    void Class::Update() {                                                                     \
        BaseAnimationState::Update();                                                          \
        if (!isAlready && Data->Flag) {                                                        \
            isAlready = true;                                                                  \
            DelayedCall(PlayerDuration(&Configs::PlayerConfig::Duration), [this] { Stop(); }); \
        }                                                                                      \
    }                                                                                          \
    void Class::Stop() {                                                                       \
        isAlready = false;                                                                     \
        Data->Flag = false;                                                                    \
        StateSwitcher->SwitchState<IdlingAnimationState>();                                    \
    }

CHARACTERS_TIMED_STATE_BODY(WorkingOnGroundAnimationState, WorkingOnGround, IsWorking,
                            workingOnGroundAnimationDuration)
CHARACTERS_TIMED_STATE_BODY(UsingAnimationState, Using, IsUsing, usingAnimationDuration)
CHARACTERS_TIMED_STATE_BODY(OpeningAnimationState, Opening, IsOpening, openAnimationDuration)
CHARACTERS_TIMED_STATE_BODY(AttackingMeleeKickAnimationState, AttackingMeleeKick, IsKicking,
                            kickAnimationDuration)
#undef CHARACTERS_TIMED_STATE_BODY

// ---- attacking -----------------------------------------------------------------------------------

void AttackingAnimationState::SetParameter(bool on) {
    // Works from the remembered kind, not the one now in hand, so that stopping reaches the same
    // parameter that was started even if the weapon has changed in between. A kind without a case
    // would change nothing.
    switch (currentWeaponType) {
        case WeaponTypes::Melee:
            ForEachView(on ? &AnimationView::StartAttackingMelee : &AnimationView::StopAttackingMelee);
            break;
        case WeaponTypes::Pistol:
            ForEachView(on ? &AnimationView::StartAttackingPistol : &AnimationView::StopAttackingPistol);
            break;
        case WeaponTypes::Rifle:
            ForEachView(on ? &AnimationView::StartAttackingRifle : &AnimationView::StopAttackingRifle);
            break;
        case WeaponTypes::Throw:
            ForEachView(on ? &AnimationView::StartAttackingThrow : &AnimationView::StopAttackingThrow);
            break;
        // Empty hands attack with a kick, which has its own pair of parameters.
        case WeaponTypes::None:
            ForEachView(on ? &AnimationView::StartAttackingMeleeKick
                           : &AnimationView::StopAttackingMeleeKick);
            break;
    }
}

void AttackingAnimationState::Enter() {
    AddEventSubscriptions();
    // Must be read before SetParameter(true), which would otherwise start the parameter of the
    // previous attack's kind.
    currentWeaponType = WeaponType();
    SetParameter(true);
}

void AttackingAnimationState::Exit() {
    RemoveEventSubscriptions();
    SetParameter(false);
}

void AttackingAnimationState::Update() {
    BaseAnimationState::Update();
    // The flag, not a timer, holds this state: it drops when the attack input is cancelled or the
    // weapon changes, and the next Update then leaves.
    if (Data->IsAttacking) {
        return;
    }
    // Stops the parameter before the idle state is asked for, so the attack is already off when
    // idle starts its own.
    SetParameter(false);
    StateSwitcher->SwitchState<IdlingAnimationState>();
}

}  // namespace Characters::StateMachine::AnimStates
