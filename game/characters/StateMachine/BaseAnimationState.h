#pragma once
#include "engine/input/ActionEvent.h"
#include "game/characters/StateMachine/IAnimationState.h"
#include "game/characters/StateMachine/StateMachineData.h"
#include "game/characters/interfaces/WeaponTypes.h"
#include "game/core/Configs/PlayerConfig.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Services {
class IConfigService;
}
namespace Interfaces {
class IMovableEntity;
class IMover;
}  // namespace Interfaces
namespace Inventory {
class InventoryController;
}
namespace Common::Animation {
class AnimationView;
}
namespace Characters {
class PlayerInput;
}

namespace Characters::StateMachine {

class CharacterStateMachine;

// Base of every animation state: the shared data, the owner, the global transitions and the
// subscriptions (the weapon-change event, and for the local player its own input actions). Only the
// current state is subscribed. Main thread only.
class BaseAnimationState : public IAnimationState {
public:
    using StateDelegate = std::function<void()>;

    // std::invalid_argument naming "stateSwitcher", "character", "data" or "configService" for an
    // absent one (tested in that order). humanInput is the local player's own input map, or null.
    BaseAnimationState(CharacterStateMachine* stateSwitcher, StateMachineData* data,
                       Interfaces::IMovableEntity* character, Services::IConfigService* configService,
                       Characters::PlayerInput* humanInput);
    ~BaseAnimationState() override;

    // The class name, for the machine's error line.
    virtual const char* Name() const = 0;

    void Enter() override { AddEventSubscriptions(); }
    void Exit() override { RemoveEventSubscriptions(); }
    // Reads both axes into the data; final.
    void HandleInput() final;
    // The global transitions: working, then using, then attacking.
    void Update() override;

protected:
    virtual void AddEventSubscriptions();
    virtual void OnWeaponChanged(Common::Items::WeaponTypes weaponType);
    virtual void RemoveEventSubscriptions();

    // std::logic_error unless the owner is the local player.
    Characters::PlayerInput& Input() const;
    Interfaces::IMover* Mover() const;
    // The owner's inventory (null for a remote copy without one); std::logic_error for an owner that
    // is neither a controllable nor a remote character.
    Inventory::InventoryController* Inventory() const;
    // The owner's body layers, then the layers of its equipment; built on each read.
    std::vector<Common::Animation::AnimationView*> Views() const;
    // Calls op on every layer of Views.
    void ForEachView(void (Common::Animation::AnimationView::*op)()) const;

    bool IsMovementInputZero() const { return Data->XInput() == 0.0f && Data->YInput() == 0.0f; }
    Common::Items::WeaponTypes WeaponType() const;
    bool IsRifleAnim() const { return WeaponType() == Common::Items::WeaponTypes::Rifle; }
    bool IsPistolAnim() const { return WeaponType() == Common::Items::WeaponTypes::Pistol; }
    bool IsNoRiflePistolAnim() const { return !IsRifleAnim() && !IsPistolAnim(); }
    // Sets the using flag only while the owner's interaction controller holds an interactable.
    void StartUsing();
    // Runs call after gameSeconds on the owner; nothing runs for an owner that hosts no routines.
    void DelayedCall(float gameSeconds, StateDelegate call);
    // A duration (seconds) of the player configuration; 0, with an error line, when none is loaded,
    // so that a timed period still ends and the character is not left blocked.
    float PlayerDuration(float Configs::PlayerConfig::*member) const;

    CharacterStateMachine* StateSwitcher;
    StateMachineData* Data;
    Services::IConfigService* ConfigService;
    bool isHumanInput;
    Interfaces::IMovableEntity* character;

private:
    Characters::PlayerInput* humanInput;
    std::uint64_t weaponHandler = 0;
    std::vector<std::pair<Engine::Input::ActionEvent*, Engine::Input::ActionEvent::HandlerId>> inputHandlers;
};

}  // namespace Characters::StateMachine
