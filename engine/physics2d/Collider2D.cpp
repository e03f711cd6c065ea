/*
 * Turns a collider's local shapes into Box2D fixtures and keeps them current. Changes to the
 * shape, trigger flag or composite use lead to Rebuild, which discards the old fixtures, picks a
 * body, collects the shapes and hands them to BuildFixtures. The body belongs either to a
 * Rigidbody2D on the object or an ancestor, or to the collider itself as a static body; ownsBody
 * records which, and teardown depends on it. Overlap queries test the built fixtures, while Bounds
 * works from the shapes alone.
 */
#include "engine/physics2d/Collider2D.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics2d/CompositeCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/physics2d/internal/TransformAnchor.h"
#include "engine/scene/GameObject.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine::Physics {
namespace {

// Box2D refuses polygons with fewer than three distinct points, more than its vertex limit or no area.
bool UsablePolygon(const std::vector<b2Vec2>& points) {
    if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
        return false;
    }
    // The shoelace sum gives twice the signed area, 2 for a unit square. Its sign depends on the
    // winding, which a mirrored scale reverses, so only the magnitude is tested.
    float twiceArea = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const b2Vec2& a = points[i];
        const b2Vec2& b = points[(i + 1) % points.size()];
        twiceArea += a.x * b.y - b.x * a.y;
        // Neighbours closer than half of Box2D's linear slop count as one point, since Box2D would
        // merge them and could be left with too few vertices.
        if (b2DistanceSquared(a, b) < 0.25f * b2_linearSlop * b2_linearSlop) {
            return false;
        }
    }
    return std::abs(twiceArea) > 1e-6f;
}

}  // namespace

void Collider2D::SetIsTrigger(bool value) {
    if (isTrigger != value) {
        isTrigger = value;
        Rebuild();
    }
}

void Collider2D::SetOffset(Vector2 value) {
    if (!(offset == value)) {
        offset = value;
        ShapeChanged();
    }
}

void Collider2D::SetUsedByComposite(bool value) {
    if (usedByComposite != value) {
        usedByComposite = value;
        Rebuild();
    }
}

// Returns null for a collider on its own static body. Otherwise it climbs from this object and
// compares native bodies, so it finds the rigidbody that really holds the fixtures, not merely the
// nearest one.
Rigidbody2D* Collider2D::AttachedRigidbody() const {
    if (body == nullptr || ownsBody) {
        return nullptr;
    }
    for (const Engine::Scene::Transform* node = &transform(); node != nullptr; node = node->Parent()) {
        if (Rigidbody2D* rigidbody = node->gameObject().GetComponent<Rigidbody2D>()) {
            if (rigidbody->NativeBody() == body) {
                return rigidbody;
            }
        }
    }
    return nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    for (b2Fixture* fixture : fixtures) {
        if (fixture->TestPoint(b2Vec2(point.x, point.y))) {
            return true;
        }
    }
    return false;
}

// Tests a temporary disc, placed in world space, against each fixture at its body's current pose.
// A collider without fixtures, such as a disabled one, overlaps nothing.
bool Collider2D::OverlapCircle(Vector2 centre, float radius) const {
    b2CircleShape disc;
    disc.m_radius = radius;
    b2Transform at;
    at.Set(b2Vec2(centre.x, centre.y), 0.0f);
    for (b2Fixture* fixture : fixtures) {
        const b2Shape* shape = fixture->GetShape();
        for (int child = 0; child < shape->GetChildCount(); ++child) {
            if (b2TestOverlap(shape, child, &disc, 0, fixture->GetBody()->GetTransform(), at)) {
                return true;
            }
        }
    }
    return false;
}

void Collider2D::OnEnable() {
    // The flag has to be set first, because Rebuild creates nothing while it is false. For the
    // same reason, setters called on a disabled collider only store their values.
    live = true;
    Rebuild();
}

void Collider2D::OnDisable() {
    live = false;
    DropFixtures();
}

// Uses the transform rather than the fixtures, so it also answers while the collider is disabled.
// An unrotated, unscaled 1 by 1 box at (3, 2) without offset gives left 2.5, bottom 1.5, width 1
// and height 1.
Rect Collider2D::Bounds() const {
    std::vector<std::vector<Vector2>> polygons;
    std::vector<Circle> circles;
    AppendShapes(polygons, circles);
    const Engine::Scene::Transform& space = transform();
    bool any = false;
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    const auto include = [&](Vector2 point, float radius) {
        // The first point sets all four edges; otherwise the starting zeros would stretch the box
        // to the world origin.
        if (!any) {
            left = right = point.x;
            bottom = top = point.y;
            any = true;
        }
        left = std::min(left, point.x - radius);
        right = std::max(right, point.x + radius);
        bottom = std::min(bottom, point.y - radius);
        top = std::max(top, point.y + radius);
    };
    for (const auto& polygon : polygons) {
        for (const Vector2& point : polygon) {
            include(space.TransformPoint(point).XY(), 0.0f);
        }
    }
    const float scale = std::abs(space.LossyScale().x);
    for (const Circle& circle : circles) {
        include(space.TransformPoint(circle.centre).XY(), circle.radius * scale);
    }
    // With no shapes the result is an empty rectangle at the object's position.
    if (!any) {
        const Vector3 at = space.Position();
        return {at.x, at.y, 0.0f, 0.0f};
    }
    return {left, bottom, right - left, top - bottom};
}

void Collider2D::ShapeChanged() {
    Rebuild();
}

// Gives back exactly what Rebuild took: the whole body if this collider made it, or only its own
// fixtures on a shared body, where other colliders may have theirs. Clearing the pointers makes a
// second call do nothing. Box2D reports the end of touching contacts during this, so this collider
// must still exist then.
void Collider2D::DropFixtures() {
    if (body == nullptr) {
        return;
    }
    if (ownsBody) {
        // The record goes first, so the tracked list does not hold a pointer to a destroyed body.
        world->Untrack(body);
        world->Native().DestroyBody(body);  // takes the fixtures with it
    } else {
        for (b2Fixture* fixture : fixtures) {
            body->DestroyFixture(fixture);
        }
    }
    fixtures.clear();
    body = nullptr;
    world = nullptr;
    ownsBody = false;
}

void Collider2D::Rebuild() {
    DropFixtures();
    // A collider used by a composite makes no fixtures itself; its shape is gathered by the
    // composite on the same object, and building both would double it.
    if (!live || !IsActiveAndEnabled() || usedByComposite) {
        return;
    }
    std::vector<const Collider2D*> sources;
    if (dynamic_cast<const CompositeCollider2D*>(this) != nullptr) {
        for (const Collider2D* member : gameObject().GetComponents<Collider2D>()) {
            if (member != this && member->usedByComposite && member->IsActiveAndEnabled()) {
                sources.push_back(member);
            }
        }
    } else {
        sources.push_back(this);
    }

    // The nearest rigidbody with a native body wins, starting with this object. One that has no
    // body at the moment is passed over and the climb goes on.
    for (const Engine::Scene::Transform* node = &transform(); node != nullptr; node = node->Parent()) {
        if (Rigidbody2D* rigidbody = node->gameObject().GetComponent<Rigidbody2D>()) {
            if (rigidbody->NativeBody() != nullptr) {
                body = rigidbody->NativeBody();
                world = rigidbody->World();
                break;
            }
        }
    }
    // With no rigidbody above, the collider stands on a static body of its own. It starts at the
    // transform's present pose, which BuildFixtures needs for its conversion, and is tracked so
    // that later moves of the object reach it.
    if (body == nullptr) {
        world = &Physics2D::WorldFor(gameObject().scene());
        const Vector3 position = transform().Position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(position.x, position.y);
        def.angle = transform().Rotation() * std::numbers::pi_v<float> / 180.0f;
        body = world->Native().CreateBody(&def);
        world->Track(body, TransformAnchor::For(transform()), false);
        ownsBody = true;
    }
    std::vector<std::vector<Vector2>> polygons;
    std::vector<Circle> circles;
    if (const auto* composite = dynamic_cast<const CompositeCollider2D*>(this)) {
        composite->MergeShapes(sources, polygons, circles);
    } else {
        AppendShapes(polygons, circles);
    }
    BuildFixtures(polygons, circles);
}

// Expects body to be set and placed already, since points go from the collider's space through
// world space into the body's. Scale and rotation relative to the body are thereby fixed in the
// fixtures until the next Rebuild.
void Collider2D::BuildFixtures(const std::vector<std::vector<Vector2>>& polygons,
                               const std::vector<Circle>& circles) {
    const int layer = std::clamp(gameObject().Layer(), 0, Physics2D::LAYER_COUNT - 1);
    b2FixtureDef def;
    def.isSensor = isTrigger;
    def.density = 1.0f;
    // Box2D by default mixes friction as the root of the product, so zero on one side removes it
    // from the contact.
    def.friction = 0.0f;
    // Box2D's filter fields have 16 bits: layer 3 becomes category 0x0008, and layers from 15
    // upwards share the highest bit.
    def.filter.categoryBits = static_cast<std::uint16_t>(1u << std::min(layer, 15));
    def.filter.maskBits = static_cast<std::uint16_t>(Physics2D::CollisionMask(layer) & 0xFFFFu);
    // Trigger reports and point queries return this value, which leads them back to the collider.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);

    const Engine::Scene::Transform& space = transform();
    for (const auto& polygon : polygons) {
        std::vector<b2Vec2> points;
        points.reserve(polygon.size());
        for (const Vector2& point : polygon) {
            const Vector3 world3 = space.TransformPoint(point);
            points.push_back(body->GetLocalPoint(b2Vec2(world3.x, world3.y)));
        }
        if (!UsablePolygon(points)) {
            continue;
        }
        b2PolygonShape shape;
        shape.Set(points.data(), static_cast<int>(points.size()));
        // The shape may live on the stack, because CreateFixture makes its own copy.
        def.shape = &shape;
        fixtures.push_back(body->CreateFixture(&def));
    }
    // A circle must stay round, so the magnitude of the x scale alone sizes it: radius 0.5 at an x
    // scale of -2 becomes 1.
    const float scale = std::abs(space.LossyScale().x);
    for (const Circle& circle : circles) {
        // Circles no larger than Box2D's collision tolerance are left out, which also covers zero
        // and negative radii.
        if (circle.radius * scale <= b2_linearSlop) {
            continue;
        }
        const Vector3 centre = space.TransformPoint(circle.centre);
        b2CircleShape shape;
        shape.m_p = body->GetLocalPoint(b2Vec2(centre.x, centre.y));
        shape.m_radius = circle.radius * scale;
        def.shape = &shape;
        fixtures.push_back(body->CreateFixture(&def));
    }
}

}  // namespace Engine::Physics
