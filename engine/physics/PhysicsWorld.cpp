/*
 * Keeps Box2D bodies and their outside poses in step and passes on trigger contacts. A step runs
 * in three stages: anchors push their poses and pending move targets into the bodies, Box2D
 * simulates, and then dynamic bodies and those moved to a target write their poses back. The
 * hasTarget and moved flags in each record carry a requested move through these stages. Contacts
 * reach the sink through the listener while Box2D is still working, so the sink must not change
 * the world.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Assert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine::Physics {
namespace {

constexpr float DEGREES_TO_RADIANS = std::numbers::pi_v<float> / 180.0f;

// The value is whatever the creator of the fixture stored there; 0 means the fixture has no owner
// to report.
std::uintptr_t UserDataOf(b2Fixture* fixture) {
    return fixture->GetUserData().pointer;
}

}  // namespace

// Records the begin and end of every contact that involves a trigger. Box2D calls it inside Step and
// when a touching fixture is destroyed; both only record.
class PhysicsWorld::ContactListener final : public b2ContactListener {
public:
    explicit ContactListener(PhysicsWorld& owner) : world(owner) {}

    void BeginContact(b2Contact* contact) override { Record(true, contact); }
    void EndContact(b2Contact* contact) override { Record(false, contact); }

private:
    void Record(bool enter, b2Contact* contact) {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if (a->IsSensor() || b->IsSensor()) {
            world.RecordTrigger(enter, UserDataOf(a), UserDataOf(b));
        }
    }

    PhysicsWorld& world;
};

PhysicsWorld::PhysicsWorld()
    : world(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))),
      listener(std::make_unique<ContactListener>(*this)) {
    world->SetContactListener(listener.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Members are destroyed in reverse order of declaration, so the listener goes before the
    // world. Detaching it here leaves the world without a pointer to a destroyed object.
    world->SetContactListener(nullptr);
}

// Each record has its own heap allocation, so the returned reference stays valid when the list
// grows, until Untrack removes the record.
PhysicsWorld::Tracked& PhysicsWorld::Track(b2Body* body, std::unique_ptr<IBodyAnchor> anchor, bool dynamic) {
    ENGINE_ASSERT(!world->IsLocked(), "a body is created while the physics world steps");
    auto record = std::make_unique<Tracked>();
    record->body = body;
    record->anchor = std::move(anchor);
    record->dynamic = dynamic;
    tracked.push_back(std::move(record));
    return *tracked.back();
}

// Drops the record and its anchor but leaves the body itself alone. Call it before destroying the
// body, because Step reads every record's body pointer.
void PhysicsWorld::Untrack(b2Body* body) {
    ENGINE_ASSERT(!world->IsLocked(), "a body is destroyed while the physics world steps");
    std::erase_if(tracked, [body](const std::unique_ptr<Tracked>& record) { return record->body == body; });
}

PhysicsWorld::Tracked* PhysicsWorld::Find(b2Body* body) {
    for (auto& record : tracked) {
        if (record->body == body) {
            return record.get();
        }
    }
    return nullptr;
}

void PhysicsWorld::Step(float deltaSeconds) {
    // A paused frame changes nothing, and pending targets wait for the next real step. The check
    // also protects the division by deltaSeconds below.
    if (deltaSeconds <= 0.0f) {
        return;
    }
    std::vector<std::pair<Tracked*, b2Vec2>> restoreVelocity;
    for (auto& record : tracked) {
        IBodyAnchor* anchor = record->anchor.get();
        if (anchor == nullptr || !anchor->Alive()) {
            continue;
        }
        const Vector3 position = anchor->Position();
        const float angle = anchor->Rotation() * DEGREES_TO_RADIANS;
        const b2Vec2 bodyPosition = record->body->GetPosition();
        // Poses pass through a conversion between degrees and radians, so an exact comparison
        // could see a difference after a mere write-back. The tolerance keeps such rounding from
        // resetting and waking bodies on every step.
        if (std::abs(bodyPosition.x - position.x) > 1e-4f || std::abs(bodyPosition.y - position.y) > 1e-4f ||
            std::abs(record->body->GetAngle() - angle) > 1e-4f) {
            // Kinematic and static bodies follow their anchors; a dynamic body that was moved by
            // its anchor (a teleport) follows it too, woken: a sleeping body's contacts are not
            // updated, so it would neither leave the triggers it was in nor enter new ones.
            record->body->SetTransform(b2Vec2(position.x, position.y), angle);
            if (record->body->GetType() != b2_staticBody) {
                record->body->SetAwake(true);
            }
        }
        if (record->hasTarget) {
            const b2Vec2 from = record->body->GetPosition();
            const b2Vec2 to(record->target.x, record->target.y);
            // Box2D caps how far a body travels in one step, so a velocity could not cover a
            // longer distance. The factor 0.9 keeps a margin below that cap.
            if (b2Distance(from, to) > 0.9f * b2_maxTranslation) {
                // Farther than a body may travel in one step: the move becomes a teleport.
                record->body->SetTransform(to, record->body->GetAngle());
                record->hasTarget = false;
                record->moved = true;
                continue;
            }
            restoreVelocity.emplace_back(record.get(), record->body->GetLinearVelocity());
            // This is the velocity that covers the distance in exactly one step: 0.5 units in 0.02
            // seconds needs 25 units per second. Moving by velocity rather than by SetTransform
            // lets the solver handle contacts on the way.
            record->body->SetLinearVelocity(b2Vec2((record->target.x - from.x) / deltaSeconds,
                                                   (record->target.y - from.y) / deltaSeconds));
            record->body->SetAwake(true);
        }
    }
    // The two counts are Box2D's velocity and position iterations; more of them cost time and give
    // stiffer contacts.
    world->Step(deltaSeconds, 8, 3);
    for (auto& [record, velocity] : restoreVelocity) {
        // The borrowed velocity is taken back, so a move to a target leaves no momentum behind for
        // the next step.
        record->body->SetLinearVelocity(velocity);
        record->hasTarget = false;
        record->moved = true;
    }
    for (auto& record : tracked) {
        IBodyAnchor* anchor = record->anchor.get();
        if (anchor == nullptr || !anchor->Alive() || record->body->GetType() == b2_staticBody) {
            continue;
        }
        // A kinematic body writes back only after a requested move; otherwise its anchor decides
        // the pose and must not be overwritten.
        if (record->body->GetType() == b2_dynamicBody || record->moved) {
            record->moved = false;
            const b2Vec2 position = record->body->GetPosition();
            const Vector3 current = anchor->Position();
            // Box2D knows only x and y, so the anchor's own z is handed back unchanged.
            anchor->SetPose({position.x, position.y, current.z},
                            record->body->GetAngle() / DEGREES_TO_RADIANS);
        }
    }
}

std::size_t PhysicsWorld::BodyCount() const {
    return static_cast<std::size_t>(world->GetBodyCount());
}

// Searches every body in Box2D's list order, sensors included, so with overlapping fixtures the
// result does not depend on drawing order.
std::uintptr_t PhysicsWorld::OverlapPoint(Vector2 point) const {
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            if (fixture->TestPoint(b2Vec2(point.x, point.y))) {
                return UserDataOf(fixture);
            }
        }
    }
    return 0;
}

void PhysicsWorld::RecordTrigger(bool enter, std::uintptr_t a, std::uintptr_t b) {
    if (a == 0 || b == 0 || !triggerSink) {
        return;
    }
    triggerSink(enter, a, b);
}

}  // namespace Engine::Physics
