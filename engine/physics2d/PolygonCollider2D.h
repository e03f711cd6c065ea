#pragma once
#include "engine/physics2d/Collider2D.h"

#include <vector>

namespace Engine::Physics {

// A simple polygon (convex or not, either winding) given by its points, shifted by the offset. It is
// split into triangles for the physics world; fewer than three usable points make no shape.
class PolygonCollider2D final : public Collider2D {
public:
    const std::vector<Vector2>& Points() const { return points; }
    void SetPoints(std::vector<Vector2> value);

    void AppendShapes(std::vector<std::vector<Vector2>>& polygons,
                      std::vector<Circle>& circles) const override;

    // Ear-clipping triangulation of a simple polygon; triangles counter-clockwise.
    static std::vector<std::vector<Vector2>> Triangulate(std::vector<Vector2> polygon);

private:
    std::vector<Vector2> points;
};

}  // namespace Engine::Physics
