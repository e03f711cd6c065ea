/*
 * Draws the light at its object's x and y, reporting the outcome both as visibility and as a draw
 * count.
 */
#include "engine/lights2d/Light2D.h"

#include "engine/scene/GameObject.h"

namespace Engine::Lights2D {

std::size_t Light2D::Draw(Render::Renderer& renderer, const Render::Camera2D& camera) {
    const Vector3 position = transform().Position();
    const bool drawn = light.Draw(renderer, camera, {position.x, position.y});
    SetVisible(drawn);
    return drawn ? 1 : 0;
}

}  // namespace Engine::Lights2D
