/*
 * Supplies a collider with a rectangle as one polygon in the object's local space; a changed size
 * goes through ShapeChanged so that existing fixtures are replaced.
 */
#include "engine/physics2d/BoxCollider2D.h"

namespace Engine::Physics {

void BoxCollider2D::SetSize(Vector2 value) {
    if (!(size == value)) {
        size = value;
        ShapeChanged();
    }
}

void BoxCollider2D::AppendShapes(std::vector<std::vector<Vector2>>& polygons, std::vector<Circle>&) const {
    const Vector2 half = size * 0.5f;
    const Vector2 centre = Offset();
    // The corners run counter-clockwise from the lower left: size (2, 1) with no offset gives (-1,
    // -0.5), (1, -0.5), (1, 0.5) and (-1, 0.5).
    polygons.push_back({{centre.x - half.x, centre.y - half.y},
                        {centre.x + half.x, centre.y - half.y},
                        {centre.x + half.x, centre.y + half.y},
                        {centre.x - half.x, centre.y + half.y}});
}

}  // namespace Engine::Physics
