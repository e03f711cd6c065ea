#pragma once
#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class b2Body;
class b2World;

namespace Engine::Physics {

// Where a tracked body's pose lives outside the world (for a scene, an object's transform). Positions
// are in world units, rotations in degrees counter-clockwise.
class IBodyAnchor {
public:
    virtual ~IBodyAnchor() = default;
    // False once the pose's owner is gone: the body then neither follows nor writes back.
    virtual bool Alive() const = 0;
    virtual Vector3 Position() const = 0;
    virtual float Rotation() const = 0;
    virtual void SetPose(Vector3 position, float rotation) = 0;
};

// One Box2D world without gravity. Bodies are made and destroyed by its owner; the world keeps the
// list of bodies that follow their anchors and reports the begin and end of every contact that
// involves a sensor to its trigger sink, with the fixtures' user data. Main thread only; nothing may
// create or destroy bodies while Step runs (Box2D locks the world meanwhile).
class PhysicsWorld final {
public:
    // enter, then the user data of the two fixtures (never 0).
    using TriggerSink = std::function<void(bool, std::uintptr_t, std::uintptr_t)>;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    b2World& Native() { return *world; }

    // Static and kinematic bodies are moved to their anchors before each step, dynamic bodies write
    // theirs back after it. The sync record lives until Untrack.
    struct Tracked {
        b2Body* body = nullptr;
        std::unique_ptr<IBodyAnchor> anchor;
        bool dynamic = false;
        bool hasTarget = false;  // MovePosition pending for this step
        bool moved = false;      // moved by MovePosition in the step that just ran
        Vector2 target;
    };
    Tracked& Track(b2Body* body, std::unique_ptr<IBodyAnchor> anchor, bool dynamic);
    void Untrack(b2Body* body);
    Tracked* Find(b2Body* body);

    void Step(float deltaSeconds);
    // Replaces the receiver of trigger contacts (Box2D calls it inside Step and when a touching fixture
    // is destroyed, so it must only record).
    void SetTriggerSink(TriggerSink sink) { triggerSink = std::move(sink); }

    std::size_t BodyCount() const;
    // The user data of the first fixture that holds the point, or 0.
    std::uintptr_t OverlapPoint(Vector2 point) const;

    // Called by the contact listener.
    void RecordTrigger(bool enter, std::uintptr_t a, std::uintptr_t b);

private:
    class ContactListener;
    std::unique_ptr<b2World> world;
    std::unique_ptr<ContactListener> listener;
    std::vector<std::unique_ptr<Tracked>> tracked;
    TriggerSink triggerSink;
};

}  // namespace Engine::Physics
