#pragma once
#include "engine/physics2d/Collider2D.h"

namespace Engine::Physics {

// A circle of the given radius centred on the collider's offset.
class CircleCollider2D final : public Collider2D {
public:
    float Radius() const { return radius; }
    void SetRadius(float value);

    void AppendShapes(std::vector<std::vector<Vector2>>& polygons,
                      std::vector<Circle>& circles) const override;

private:
    float radius = 0.5f;
};

}  // namespace Engine::Physics
