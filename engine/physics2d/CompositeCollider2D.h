#pragma once
#include "engine/physics2d/Collider2D.h"

#include <cstddef>

namespace Engine::Physics {

// One collider made of the colliders of its object that are marked as used by the composite. Its
// geometry is built when it is enabled and again on GenerateGeometry; colliders added afterwards join
// only then. Boxes of the same size that touch along a row are merged, so a filled tile layer costs a
// shape per run of cells rather than per cell. Usually paired with a static Rigidbody2D on its object;
// without one it gets a static body of its own.
class CompositeCollider2D final : public Collider2D {
public:
    void GenerateGeometry();

    void AppendShapes(std::vector<std::vector<Vector2>>& polygons,
                      std::vector<Circle>& circles) const override;

    // The shapes of the members (colliders of the same object), with boxes merged along rows.
    void MergeShapes(const std::vector<const Collider2D*>& members,
                     std::vector<std::vector<Vector2>>& polygons, std::vector<Circle>& circles) const;
};

}  // namespace Engine::Physics
