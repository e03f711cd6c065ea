/*
 * Manages the Box2D body behind the component. Enabling creates the body, registers it with the
 * scene's world and rebuilds the colliders so that they attach to it; disabling removes their
 * fixtures, destroys the body and rebuilds them again so that they can settle elsewhere. While no
 * body exists, Position reads the transform, and the velocity is kept in pendingVelocity for the
 * next body.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/internal/TransformAnchor.h"
#include "engine/scene/GameObject.h"

#include <box2d/box2d.h>

#include <numbers>

namespace Engine::Physics {
namespace {

b2BodyType NativeType(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            break;
    }
    return b2_staticBody;
}

}  // namespace

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType) {
        return;
    }
    bodyType = type;
    if (body != nullptr) {
        body->SetType(NativeType(type));
        // The world's record carries its own dynamic flag, which must change together with the
        // Box2D type.
        if (PhysicsWorld::Tracked* record = world->Find(body)) {
            record->dynamic = type == RigidbodyType2D::Dynamic;
        }
    }
}

Vector2 Rigidbody2D::Position() const {
    if (body == nullptr) {
        return transform().Position().XY();
    }
    const b2Vec2 position = body->GetPosition();
    return {position.x, position.y};
}

Vector2 Rigidbody2D::Velocity() const {
    if (body == nullptr) {
        return pendingVelocity;
    }
    const b2Vec2 velocity = body->GetLinearVelocity();
    return {velocity.x, velocity.y};
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    pendingVelocity = velocity;
    if (body != nullptr) {
        body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
        // Box2D wakes a body by itself only for a non-zero velocity, so this covers a velocity of
        // zero.
        body->SetAwake(true);
    }
}

void Rigidbody2D::MovePosition(Vector2 position) {
    // Unlike a velocity, a move requested without a body is dropped, not remembered.
    if (body == nullptr) {
        return;
    }
    if (PhysicsWorld::Tracked* record = world->Find(body)) {
        // Only records the target; the body does not move here. A second call before the target is
        // used replaces the first.
        record->hasTarget = true;
        record->target = position;
    }
}

void Rigidbody2D::OnEnable() {
    CreateBody();
    ReattachColliders();
}

void Rigidbody2D::OnDisable() {
    DestroyBody();
    ReattachColliders();
}

void Rigidbody2D::CreateBody() {
    if (body != nullptr) {
        return;
    }
    world = &Physics2D::WorldFor(gameObject().scene());
    const Vector3 position = transform().Position();
    b2BodyDef def;
    def.type = NativeType(bodyType);
    def.position.Set(position.x, position.y);
    // Transforms hold degrees and Box2D takes radians: 90 becomes about 1.571.
    def.angle = transform().Rotation() * std::numbers::pi_v<float> / 180.0f;
    // Contacts cannot turn the body.
    def.fixedRotation = true;
    def.linearVelocity.Set(pendingVelocity.x, pendingVelocity.y);
    body = world->Native().CreateBody(&def);
    world->Track(body, TransformAnchor::For(transform()), bodyType == RigidbodyType2D::Dynamic);
}

void Rigidbody2D::DestroyBody() {
    if (body == nullptr) {
        return;
    }
    // Must come before the body is destroyed: Box2D frees the fixtures with their body, and the
    // colliders would keep dangling pointers. The check leaves out colliders attached to another
    // body further down.
    for (Collider2D* collider : gameObject().GetComponentsInChildren<Collider2D>(true)) {
        if (collider->AttachedRigidbody() == this) {
            collider->DropFixtures();
        }
    }
    // Read while the body still exists, so that enabling the component again resumes with the same
    // velocity.
    const b2Vec2 velocity = body->GetLinearVelocity();
    pendingVelocity = {velocity.x, velocity.y};
    // The record is looked up by the body pointer, so it is removed while that pointer is still
    // valid.
    world->Untrack(body);
    world->Native().DestroyBody(body);
    body = nullptr;
    world = nullptr;
}

void Rigidbody2D::ReattachColliders() {
    for (Collider2D* collider : gameObject().GetComponentsInChildren<Collider2D>(true)) {
        collider->Rebuild();
    }
}

}  // namespace Engine::Physics
