#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

class b2Body;
class b2World;

namespace Engine::Physics {

class Collider2D;

// One Box2D world without gravity, owned by Physics2D for one scene. Bodies are made and destroyed by
// the body and collider components; the world keeps the list of bodies that follow their transforms
// and the trigger events of its steps until they are delivered. Main thread only; nothing may create
// or destroy bodies while Step runs (Box2D locks the world meanwhile).
class PhysicsWorld final {
public:
    struct TriggerEvent {
        bool enter = true;
        Engine::Scene::Ref<Collider2D> a;
        Engine::Scene::Ref<Collider2D> b;
    };

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    b2World& Native() { return *world; }

    // Static and kinematic bodies are moved to their transforms before each step, dynamic bodies write
    // theirs back after it. The sync record lives until Untrack.
    struct Tracked {
        b2Body* body = nullptr;
        Engine::Scene::Ref<Engine::Scene::Transform> transform;
        bool dynamic = false;
        bool hasTarget = false;  // MovePosition pending for this step
        bool moved = false;      // moved by MovePosition in the step that just ran
        Vector2 target;
    };
    Tracked& Track(b2Body* body, Engine::Scene::Transform& transform, bool dynamic);
    void Untrack(b2Body* body);
    Tracked* Find(b2Body* body);

    void Step(float deltaSeconds);
    // The events recorded since the last call, oldest first.
    std::vector<TriggerEvent> TakeTriggerEvents();

    std::size_t BodyCount() const;
    Collider2D* OverlapPoint(Vector2 point) const;

    // Called by the contact listener.
    void RecordTrigger(bool enter, Collider2D* a, Collider2D* b);

private:
    class ContactListener;
    std::unique_ptr<b2World> world;
    std::unique_ptr<ContactListener> listener;
    std::vector<std::unique_ptr<Tracked>> tracked;
    std::vector<TriggerEvent> events;
};

}  // namespace Engine::Physics
