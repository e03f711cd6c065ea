#include "engine/render/Camera2D.h"

#include <cmath>

namespace Engine::Render {

Rect Camera2D::VisibleWorldRect() const {
    const float worldWidth = static_cast<float>(width) / pixelsPerUnit;
    const float worldHeight = static_cast<float>(height) / pixelsPerUnit;
    return {position.x - worldWidth * 0.5f, position.y - worldHeight * 0.5f, worldWidth, worldHeight};
}

Vector2 Camera2D::WorldToScreen(Vector2 world) const {
    return {(world.x - position.x) * pixelsPerUnit + static_cast<float>(width) * 0.5f,
            static_cast<float>(height) * 0.5f - (world.y - position.y) * pixelsPerUnit};
}

Vector2 Camera2D::ScreenToWorld(Vector2 screen) const {
    return {(screen.x - static_cast<float>(width) * 0.5f) / pixelsPerUnit + position.x,
            (static_cast<float>(height) * 0.5f - screen.y) / pixelsPerUnit + position.y};
}

PixelRect Camera2D::WorldRectToScreen(const Rect& world) const {
    const Vector2 topLeft = WorldToScreen({world.x, world.y + world.height});
    return {topLeft.x, topLeft.y, world.width * pixelsPerUnit, world.height * pixelsPerUnit};
}

Camera2D Camera2D::Showing(const Rect& world, float scale) {
    Camera2D camera;
    camera.pixelsPerUnit = scale;
    camera.width = static_cast<int>(std::lround(world.width * scale));
    camera.height = static_cast<int>(std::lround(world.height * scale));
    camera.position = {world.x + world.width * 0.5f, world.y + world.height * 0.5f};
    return camera;
}

}  // namespace Engine::Render
