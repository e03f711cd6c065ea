/*
 * Turns the held collider into an optional world rectangle, asking the collider again on each
 * query, so a vanished shape yields none.
 */
#include "game/camera/CameraConfiner2D.h"

#include "engine/physics2d/Collider2D.h"

namespace Ui::Control {

void CameraConfiner2D::SetBoundingShape(Engine::Physics::Collider2D* collider) {
    shape = collider;
}

std::optional<Engine::Rect> CameraConfiner2D::Bounds() const {
    const Engine::Physics::Collider2D* collider = shape.Get();
    if (collider == nullptr) {
        return std::nullopt;
    }
    return collider->Bounds();
}

}  // namespace Ui::Control
