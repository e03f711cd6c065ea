#pragma once
#include "engine/core/Math.h"

namespace Engine::Physics {
class Rigidbody2D;
}
namespace Common::Animation {
class AnimationViewRenderer;
}

namespace Interfaces {

// What a character is in the scene. Main thread only.
class IEntity {
public:
    virtual ~IEntity() = default;

    // The character's world position (x, y) and the place it is moved to directly (not through the body).
    virtual Engine::Vector2 Position() const = 0;
    virtual void SetPosition(Engine::Vector2 position) = 0;
    // The character's 2D body; null for a character without one.
    virtual Engine::Physics::Rigidbody2D* Rigidbody2D() = 0;
    // Moves the body to position during the next physics step (collisions apply); without a body the
    // character is placed there at once.
    virtual void MoveBody(Engine::Vector2 position) = 0;
    // The body's layer renderer; null while the character has none.
    virtual Common::Animation::AnimationViewRenderer* CharacterView() = 0;
};

}  // namespace Interfaces
