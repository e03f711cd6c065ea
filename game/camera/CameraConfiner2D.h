#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <optional>

namespace Engine::Physics {
class Collider2D;
}

namespace Ui::Control {

// The follow camera's 2D confiner: the view of the rig's pixel-perfect camera stays inside the world
// bounds of a collider (the map's camera bounds), so the picture never shows what lies beyond the map.
// Without a live shape the view is free. Main thread only.
class CameraConfiner2D final : public Engine::Scene::Component {
public:
    Engine::Physics::Collider2D* BoundingShape() const { return shape.Get(); }
    void SetBoundingShape(Engine::Physics::Collider2D* collider);

    // The world rectangle the view must stay in: the shape's bounds, or none without a shape.
    std::optional<Engine::Rect> Bounds() const;

private:
    Engine::Scene::Ref<Engine::Physics::Collider2D> shape;
};

}  // namespace Ui::Control
