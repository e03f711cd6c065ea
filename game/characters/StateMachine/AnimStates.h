#pragma once
#include "game/characters/StateMachine/BaseAnimationState.h"

namespace Characters::StateMachine::AnimStates {

// The movement family: an animator parameter each, a weapon check that keeps the variant in line
// with the held weapon kind (Enter ends when it switched), and the update tests of the table.
#define CHARACTERS_ANIM_STATE(Class)                       \
    class Class final : public BaseAnimationState {        \
    public:                                                \
        static constexpr const char* NAME = #Class;        \
        using BaseAnimationState::BaseAnimationState;      \
        const char* Name() const override { return NAME; } \
        void Enter() override;                             \
        void Exit() override;                              \
        void Update() override;                            \
                                                           \
    private:                                               \
        bool CheckWeapon();                                \
    };
CHARACTERS_ANIM_STATE(IdlingAnimationState)
CHARACTERS_ANIM_STATE(IdlingRifleAnimationState)
CHARACTERS_ANIM_STATE(WalkingAnimationState)
CHARACTERS_ANIM_STATE(WalkingRifleAnimationState)
CHARACTERS_ANIM_STATE(WalkingPistolAnimationState)
CHARACTERS_ANIM_STATE(RunningAnimationState)
CHARACTERS_ANIM_STATE(RunningRifleAnimationState)
CHARACTERS_ANIM_STATE(RunningPistolAnimationState)
#undef CHARACTERS_ANIM_STATE

// The timed family: on while its flag is set, ended by a delayed call after the configured duration,
// started once per period (the guard survives the re-entries of the global transitions).
#define CHARACTERS_TIMED_STATE(Class)                       \
    class Class final : public BaseAnimationState {         \
    public:                                                 \
        static constexpr const char* NAME = #Class;         \
        using BaseAnimationState::BaseAnimationState;       \
        const char* Name() const override { return NAME; }  \
        void Enter() override;                              \
        void Exit() override;                               \
        void Update() override;                             \
        bool IsAlreadyRunning() const { return isAlready; } \
                                                            \
    private:                                                \
        void Stop();                                        \
        bool isAlready = false;                             \
    };
CHARACTERS_TIMED_STATE(WorkingOnGroundAnimationState)
CHARACTERS_TIMED_STATE(UsingAnimationState)
CHARACTERS_TIMED_STATE(OpeningAnimationState)
CHARACTERS_TIMED_STATE(AttackingMeleeKickAnimationState)
#undef CHARACTERS_TIMED_STATE

// On while the attacking flag is set; its parameter follows the weapon kind read at entry.
class AttackingAnimationState final : public BaseAnimationState {
public:
    static constexpr const char* NAME = "AttackingAnimationState";
    using BaseAnimationState::BaseAnimationState;
    const char* Name() const override { return NAME; }
    void Enter() override;
    void Exit() override;
    void Update() override;
    Common::Items::WeaponTypes CurrentWeaponType() const { return currentWeaponType; }

private:
    void SetParameter(bool on);
    Common::Items::WeaponTypes currentWeaponType = Common::Items::WeaponTypes::None;
};

}  // namespace Characters::StateMachine::AnimStates
