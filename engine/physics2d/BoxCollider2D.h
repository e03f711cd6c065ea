#pragma once
#include "engine/physics2d/Collider2D.h"

namespace Engine::Physics {

// An axis-aligned box of the given size centred on the collider's offset.
class BoxCollider2D final : public Collider2D {
public:
    Vector2 Size() const { return size; }
    void SetSize(Vector2 value);

    void AppendShapes(std::vector<std::vector<Vector2>>& polygons,
                      std::vector<Circle>& circles) const override;

private:
    Vector2 size{1.0f, 1.0f};
};

}  // namespace Engine::Physics
