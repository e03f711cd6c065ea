/*
 * Supplies a collider with one circle in the object's local space, leaving scale to be applied
 * when fixtures are built; a changed radius goes through ShapeChanged.
 */
#include "engine/physics2d/CircleCollider2D.h"

namespace Engine::Physics {

void CircleCollider2D::SetRadius(float value) {
    if (radius != value) {
        radius = value;
        ShapeChanged();
    }
}

void CircleCollider2D::AppendShapes(std::vector<std::vector<Vector2>>&, std::vector<Circle>& circles) const {
    circles.push_back({Offset(), radius});
}

}  // namespace Engine::Physics
