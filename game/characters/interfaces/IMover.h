#pragma once
#include "engine/core/Math.h"

namespace Interfaces {

// How a character moves: its facing and its measured motion. Main thread only.
class IMover {
public:
    virtual ~IMover() = default;

    virtual void StartMove() = 0;
    virtual void StopMove() = 0;
    // Called by the owner once per frame or physics step, with that step's seconds.
    virtual void Update(float deltaTime) = 0;
    // Unit facing, or zero.
    virtual Engine::Vector2 GetDirection() = 0;
    // The motion the mover measured; the state machine of a character without human input reads its
    // axes from it. Not const: a mover may measure on read.
    virtual Engine::Vector2 GetTransformVelocity() = 0;
    virtual void OnDrawGizmos() = 0;
};

}  // namespace Interfaces
