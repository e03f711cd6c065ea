/*
 * Declares the four calls a state machine makes on whichever state is current.
 */
#pragma once

namespace Characters::StateMachine {

class IAnimationState {
public:
    virtual ~IAnimationState() = default;
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    virtual void HandleInput() = 0;
    virtual void Update() = 0;
};

}  // namespace Characters::StateMachine
