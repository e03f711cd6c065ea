#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

class b2Body;
class b2Fixture;
class b2Shape;

namespace Engine::Physics {

class CompositeCollider2D;
class PhysicsWorld;
class Rigidbody2D;

// Base of the 2D colliders: a shape in its object's local space (offset included), solid or a
// trigger. While enabled on an active object its fixtures live on the body of the nearest
// Rigidbody2D in its parents, or on a static body of its own. A collider used by a composite makes no
// fixtures itself: the composite on its object builds them. Changing a setting rebuilds the fixtures.
// Main thread only.
class Collider2D : public Engine::Scene::Component {
public:
    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool value);
    Vector2 Offset() const { return offset; }
    void SetOffset(Vector2 value);
    bool UsedByComposite() const { return usedByComposite; }
    void SetUsedByComposite(bool value);

    // The body the fixtures live on, or null.
    Rigidbody2D* AttachedRigidbody() const;

    // Whether a world point lies inside the collider's fixtures.
    bool OverlapPoint(Vector2 point) const;
    // Whether a world-space disc touches the collider's fixtures.
    bool OverlapCircle(Vector2 centre, float radius) const;
    // The world-space box around the shape as its object's transform places it (a zero box at the
    // object's position when the shape is empty).
    Rect Bounds() const;
    // Number of fixtures the collider currently has in its world.
    std::size_t ShapeCount() const { return fixtures.size(); }

    // Rebuilds the fixtures now (after a body appeared or went). For engine_physics's own sources.
    void Rebuild();
    void DropFixtures();

    // The polygons of the shape in the object's local space: each convex, at most eight points, counter-
    // clockwise; a circle is reported through AppendCircle instead. For the composite and the fixtures.
    struct Circle {
        Vector2 centre;
        float radius = 0.0f;
    };
    virtual void AppendShapes(std::vector<std::vector<Vector2>>& polygons,
                              std::vector<Circle>& circles) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // A subclass changed its shape.
    void ShapeChanged();

private:
    friend class CompositeCollider2D;
    // Creates this collider's fixtures on body from shapes in its object's local space.
    void BuildFixtures(const std::vector<std::vector<Vector2>>& polygons, const std::vector<Circle>& circles);

    bool isTrigger = false;
    Vector2 offset;
    bool usedByComposite = false;
    bool live = false;
    b2Body* body = nullptr;
    PhysicsWorld* world = nullptr;
    bool ownsBody = false;
    std::vector<b2Fixture*> fixtures;
};

}  // namespace Engine::Physics
