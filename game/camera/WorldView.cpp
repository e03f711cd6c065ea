/*
 * Picks one active camera and hands its view, sized to the renderer's output, to the scene
 * renderer; returning from inside the loop keeps further active cameras from drawing the world
 * again.
 */
#include "game/camera/WorldView.h"

#include "engine/render/Camera2D.h"
#include "engine/render/Renderer.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/scene/Object.h"
#include "game/camera/PixelPerfectCamera.h"

namespace Ui::Control {

std::size_t DrawWorld(Engine::Render::Renderer& renderer) {
    for (const PixelPerfectCamera* camera : Engine::Scene::Object::FindObjectsOfType<PixelPerfectCamera>()) {
        if (camera->IsActiveAndEnabled()) {
            const Engine::Vector2Int size = renderer.OutputSize();
            return Engine::Render::SceneRenderer::Draw(renderer, camera->View(size.x, size.y));
        }
    }
    return 0;
}

}  // namespace Ui::Control
