/*
 * Builds a new view value on each call from the framing object's position, the pixels per unit and
 * the viewport size, storing nothing. Confinement comes before pixel snapping, so the returned
 * centre is still snapped after a bound has pushed it back.
 */
#include "game/camera/PixelPerfectCamera.h"

#include "engine/render/Camera2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/camera/CameraConfiner2D.h"
#include "game/camera/FollowCamera.h"

namespace Ui::Control {

Engine::Render::Camera2D PixelPerfectCamera::View(int width, int height) const {
    // The rig's follow camera (on this object or below it) frames the shot; without one, this object.
    const Engine::Scene::GameObject* framing = &gameObject();
    if (const FollowCamera* follow = GetComponentInChildren<FollowCamera>()) {
        framing = &follow->gameObject();
    }
    Engine::Render::Camera2D view;
    const Engine::Vector3 at = framing->transform().Position();
    view.position = {at.x, at.y};
    view.pixelsPerUnit = static_cast<float>(assetsPPU);
    view.width = width;
    view.height = height;
    // The fallback below is tried only when the framing object has no confiner; one found there
    // but disabled is not replaced, and the view stays free.
    const CameraConfiner2D* confiner = framing->GetComponent<CameraConfiner2D>();
    if (confiner == nullptr) {
        confiner = gameObject().GetComponent<CameraConfiner2D>();
    }
    if (confiner != nullptr && confiner->IsActiveAndEnabled()) {
        if (const std::optional<Engine::Rect> bounds = confiner->Bounds()) {
            view = view.ConfinedTo(*bounds);
        }
    }
    return view.PixelSnapped();
}

}  // namespace Ui::Control
