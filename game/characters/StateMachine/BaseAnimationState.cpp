/*
 * Supplies what the animation states share: input reading, the transitions that apply in all of
 * them, event subscriptions, access to the character's views and delayed calls. Input handlers do
 * not switch states themselves; they set flags in Data, which the next Update turns into
 * transitions. A non-null PlayerInput marks a human-controlled character, while others take their
 * axes from the mover. AddEventSubscriptions and RemoveEventSubscriptions must be called in pairs,
 * as the states do in Enter and Exit.
 */
#include "game/characters/StateMachine/BaseAnimationState.h"

#include "game/characters/Animation/AnimationView.h"
#include "game/characters/Animation/AnimationViewRenderer.h"
#include "game/characters/Input/PlayerInput.h"
#include "game/characters/Interactable/InteractableController.h"
#include "game/characters/Inventory/InventoryController.h"
#include "game/characters/StateMachine/AnimStates.h"
#include "game/characters/StateMachine/CharacterStateMachine.h"
#include "game/characters/interfaces/IControllableCharacter.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/IMovableEntity.h"
#include "game/characters/interfaces/IMover.h"
#include "game/characters/interfaces/IRemoteCharacter.h"
#include "game/characters/interfaces/IRoutineHost.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/IConfigService.h"

#include <stdexcept>

namespace Characters::StateMachine {

namespace {

// Hands the pointer back so that the check fits inside a constructor initializer; a null throws
// with the parameter's name.
template <typename T>
T* Required(T* value, const char* name) {
    if (value == nullptr) {
        throw std::invalid_argument(name);
    }
    return value;
}

}  // namespace

// The comma expression for Data checks the owner first, discards that result and stores data. A
// null input is allowed and selects the mover as the source of movement.
BaseAnimationState::BaseAnimationState(CharacterStateMachine* stateSwitcher, StateMachineData* data,
                                       Interfaces::IMovableEntity* owner,
                                       Services::IConfigService* configService,
                                       Characters::PlayerInput* input)
    : StateSwitcher(Required(stateSwitcher, "stateSwitcher")),
      Data((Required(owner, "character"), Required(data, "data"))),
      ConfigService(Required(configService, "configService")),
      isHumanInput(input != nullptr),
      character(owner),
      humanInput(input) {}

BaseAnimationState::~BaseAnimationState() = default;

void BaseAnimationState::HandleInput() {
    Engine::Vector2 axes;
    if (isHumanInput) {
        axes = Input().Movement().Move().ReadValue<Engine::Vector2>();
    } else if (auto* mover = Mover()) {
        // One reading for both axes: a mover may measure on read.
        axes = mover->GetTransformVelocity();
    }
    Data->SetXInput(axes.x);
    Data->SetYInput(axes.y);
}

void BaseAnimationState::Update() {
    using namespace AnimStates;
    // The three tests do not exclude one another: with IsWorking and IsAttacking both set, working
    // is asked for first and attacking after it.
    if (Data->IsWorking) {
        StateSwitcher->SwitchState<WorkingOnGroundAnimationState>();
    }
    if (Data->IsUsing) {
        StateSwitcher->SwitchState<UsingAnimationState>();
    }
    if (Data->IsAttacking) {
        StateSwitcher->SwitchState<AttackingAnimationState>();
    }
}

void BaseAnimationState::AddEventSubscriptions() {
    if (auto* inventory = Inventory()) {
        // A second call without a removal in between would overwrite this id, and the earlier
        // handler could no longer be removed.
        weaponHandler = inventory->ChangeWeaponEvent().Add(
            [this](Common::Items::WeaponTypes weaponType) { OnWeaponChanged(weaponType); });
    }
    if (!isHumanInput) {
        return;
    }
    auto& input = Input();
    auto add = [this](Engine::Input::ActionEvent& event, Engine::Input::ActionEvent::Handler handler) {
        // Keeps the event's address beside the id for the later removal, so the input object must
        // outlive the subscription.
        inputHandlers.emplace_back(&event, event.Add(std::move(handler)));
    };
    add(input.Movement().Run().Started(), [this](const auto&) { Data->IsRunning = true; });
    add(input.Movement().Run().Canceled(), [this](const auto&) { Data->IsRunning = false; });
    // Work and use have no cancel handler, because their timed states clear the flags when the
    // duration ends; run and attack last as long as the input is held.
    add(input.Environment().Work().Started(), [this](const auto&) { Data->IsWorking = true; });
    add(input.Environment().Use().Started(), [this](const auto&) { StartUsing(); });
    add(input.Combat().Attack().Started(), [this](const auto&) { Data->IsAttacking = true; });
    add(input.Combat().Attack().Canceled(), [this](const auto&) { Data->IsAttacking = false; });
}

void BaseAnimationState::RemoveEventSubscriptions() {
    // Zero means no subscription, which relies on Add returning non-zero ids. After the reset and
    // the clear below, a repeated call does nothing.
    if (weaponHandler != 0) {
        if (auto* inventory = Inventory()) {
            inventory->ChangeWeaponEvent().Remove(weaponHandler);
        }
        weaponHandler = 0;
    }
    for (const auto& [event, id] : inputHandlers) {
        event->Remove(id);
    }
    inputHandlers.clear();
}

void BaseAnimationState::OnWeaponChanged(Common::Items::WeaponTypes /*weaponType*/) {
    // Ends a running attack, so the next one reads the new weapon kind when it starts.
    Data->IsAttacking = false;
}

Characters::PlayerInput& BaseAnimationState::Input() const {
    if (!isHumanInput) {
        throw std::logic_error("Input доступен только для PlayerController");
    }
    return *humanInput;
}

Interfaces::IMover* BaseAnimationState::Mover() const {
    return character->GetMover();
}

Inventory::InventoryController* BaseAnimationState::Inventory() const {
    // The inventory is reachable through either of two interfaces. A character with neither is a
    // usage error and throws, whereas a null inventory is passed on and checked by the callers.
    if (auto* controllable = dynamic_cast<Interfaces::IControllableCharacter*>(character)) {
        return controllable->Inventory();
    }
    if (auto* remote = dynamic_cast<Interfaces::IRemoteCharacter*>(character)) {
        return remote->Inventory();
    }
    throw std::logic_error("Inventory доступен только для IControllableCharacter или IRemoteCharacter");
}

std::vector<Common::Animation::AnimationView*> BaseAnimationState::Views() const {
    // Gathered afresh on every call, body first and then the items, so the result follows the
    // inventory's present contents.
    std::vector<Common::Animation::AnimationView*> views;
    if (auto* entity = dynamic_cast<Interfaces::IEntity*>(character)) {
        if (auto* body = entity->CharacterView()) {
            views = body->AnimationViews();
        }
    }
    auto* inventory = Inventory();
    if (inventory != nullptr && inventory->IsInitialized()) {
        for (auto* item : inventory->ViewsForProcessing()) {
            if (item == nullptr || item->View() == nullptr) {
                continue;
            }
            const auto& layers = item->View()->AnimationViews();
            views.insert(views.end(), layers.begin(), layers.end());
        }
    }
    return views;
}

void BaseAnimationState::ForEachView(void (Common::Animation::AnimationView::*op)()) const {
    for (auto* view : Views()) {
        (view->*op)();
    }
}

Common::Items::WeaponTypes BaseAnimationState::WeaponType() const {
    const auto* inventory = Inventory();
    // None makes the attacking state choose its kick.
    return inventory != nullptr ? inventory->CurrentWeaponType() : Common::Items::WeaponTypes::None;
}

void BaseAnimationState::StartUsing() {
    auto* controllable = dynamic_cast<Interfaces::IControllableCharacter*>(character);
    if (controllable == nullptr) {
        return;
    }
    auto* interaction = controllable->InteractableController();
    // The flag is set only if an interaction is possible at this moment; otherwise the key press
    // has no effect.
    if (interaction != nullptr && interaction->CanInteract()) {
        Data->IsUsing = true;
    }
}

void BaseAnimationState::DelayedCall(float gameSeconds, StateDelegate call) {
    // Timed states depend on an owner that is an IRoutineHost, since their Stop runs from this
    // call; for other owners nothing is scheduled.
    if (auto* host = dynamic_cast<Interfaces::IRoutineHost*>(character)) {
        host->StartDelayedCall(gameSeconds, std::move(call));
    }
}

// The member pointer lets each timed state name its own duration field, and zero stands in while
// no configuration is loaded.
float BaseAnimationState::PlayerDuration(float Configs::PlayerConfig::*member) const {
    const auto config = ConfigService->PlayerConfig();
    if (config == nullptr) {
        Logging::Logger::Error(std::string("PlayerConfig is not loaded: ") + Name() + " ends at once",
                               "CharacterStateMachine");
        return 0.0f;
    }
    return (*config).*member;
}

}  // namespace Characters::StateMachine
