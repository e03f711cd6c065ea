#pragma once

namespace Interfaces {

// Turns input into body moves: HandleInput every frame, Move every physics step.
class IMovementController {
public:
    virtual ~IMovementController() = default;
    virtual void HandleInput() = 0;
    virtual void Move() = 0;
};

}  // namespace Interfaces
