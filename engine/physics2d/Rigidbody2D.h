#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class b2Body;

namespace Engine::Physics {

class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// A body of the scene's physics world. Colliders on its object and on its children (down to the next
// body) are attached to it; colliders without a body in their parents get a static body of their own.
// The body exists while the component is enabled on an active object. Dynamic bodies move by their
// velocity and MovePosition and write their position to the transform after each step; kinematic and
// static bodies follow their transforms. Main thread only.
class Rigidbody2D final : public Engine::Scene::Component {
public:
    RigidbodyType2D BodyType() const { return bodyType; }
    // Rebuilds the body (and re-attaches its colliders) when it exists.
    void SetBodyType(RigidbodyType2D type);

    Vector2 Position() const;
    Vector2 Velocity() const;
    void SetVelocity(Vector2 velocity);
    // Moves the body to position during the next step, sweeping through what lies between.
    void MovePosition(Vector2 position);

    // The Box2D body while it exists; null otherwise. For engine_physics's own sources.
    b2Body* NativeBody() const { return body; }
    PhysicsWorld* World() const { return world; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void CreateBody();
    void DestroyBody();
    void ReattachColliders();

    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    b2Body* body = nullptr;
    PhysicsWorld* world = nullptr;
    Vector2 pendingVelocity;
};

}  // namespace Engine::Physics
