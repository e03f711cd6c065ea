/*
 * Builds a new 2D view on each call from the transform's position, whose z is dropped, with
 * assetsPPU as the scale and the caller's size.
 */
#include "game/screens/Camera/PixelPerfectCamera.h"

#include "engine/render/Camera2D.h"
#include "engine/scene/Transform.h"

namespace Ui::Control {

Engine::Render::Camera2D PixelPerfectCamera::View(int width, int height) const {
    Engine::Render::Camera2D view;
    const Engine::Vector3 at = transform().Position();
    view.position = {at.x, at.y};
    view.pixelsPerUnit = static_cast<float>(assetsPPU);
    view.width = width;
    view.height = height;
    return view;
}

}  // namespace Ui::Control
