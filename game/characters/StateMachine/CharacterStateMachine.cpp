/*
 * Builds the states of one character and moves control between them. The constructor gives each
 * state a pointer to this machine and to its single data block, so what one state writes there the
 * next one reads. SwitchState in the header searches the table and hands its match to Switch,
 * which does the exit and the entry.
 */
#include "game/characters/StateMachine/CharacterStateMachine.h"

#include "engine/core/Console.h"
#include "game/characters/StateMachine/AnimStates.h"

#include <stdexcept>

namespace Characters::StateMachine {

CharacterStateMachine::CharacterStateMachine(Interfaces::IMovableEntity* owner,
                                             Services::IConfigService* config,
                                             Characters::PlayerInput* humanInput)
    : character(owner), configService(config) {
    if (character == nullptr) {
        throw std::invalid_argument("character");
    }
    if (configService == nullptr) {
        throw std::invalid_argument("configService");
    }
    using namespace AnimStates;
    // The states keep the addresses of this machine and of data, which is why the machine can't be
    // copied.
    auto add = [&]<typename T>() {
        states.push_back(std::make_unique<T>(this, &data, character, configService, humanInput));
    };
    add.operator()<IdlingAnimationState>();
    add.operator()<IdlingRifleAnimationState>();
    add.operator()<WalkingAnimationState>();
    add.operator()<WalkingRifleAnimationState>();
    add.operator()<WalkingPistolAnimationState>();
    add.operator()<RunningAnimationState>();
    add.operator()<RunningRifleAnimationState>();
    add.operator()<RunningPistolAnimationState>();
    add.operator()<WorkingOnGroundAnimationState>();
    add.operator()<UsingAnimationState>();
    add.operator()<AttackingAnimationState>();
    // The first entry is the starting state, so Idling must stay at the front.
    current = states.front().get();
    current->Enter();
}

void CharacterStateMachine::Switch(BaseAnimationState& next) {
    BaseAnimationState* previous = current;
    if (tracing) {
        trace.push_back(std::string("Exit ") + previous->Name());
    }
    previous->Exit();
    // Set before Enter, so a switch made inside Enter exits next, not the state already left.
    current = &next;
    if (tracing) {
        trace.push_back(std::string("Enter ") + next.Name());
    }
    next.Enter();
}

void CharacterStateMachine::ReportMissing(const char* name) {
    Engine::Console::Error(std::string("[CharacterStateMachine] State ") + name + " не найден!");
}

}  // namespace Characters::StateMachine
