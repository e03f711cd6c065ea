/*
 * Converts between world units with y up and viewport pixels with y down, and derives adjusted
 * views from a camera. Going from pixels to world divides by pixelsPerUnit, so that direction
 * needs a scale other than zero. Confining and snapping work on a copy and leave the camera they
 * are called on unchanged.
 */
#include "engine/render/Camera2D.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render {

Rect Camera2D::VisibleWorldRect() const {
    const float worldWidth = static_cast<float>(width) / pixelsPerUnit;
    const float worldHeight = static_cast<float>(height) / pixelsPerUnit;
    return {position.x - worldWidth * 0.5f, position.y - worldHeight * 0.5f, worldWidth, worldHeight};
}

// With a 1280 by 720 viewport at 16 pixels per unit centred on (0, 0), world (1, 1) lands on pixel
// (656, 344); y is subtracted because pixel rows run downwards.
Vector2 Camera2D::WorldToScreen(Vector2 world) const {
    return {(world.x - position.x) * pixelsPerUnit + static_cast<float>(width) * 0.5f,
            static_cast<float>(height) * 0.5f - (world.y - position.y) * pixelsPerUnit};
}

Vector2 Camera2D::ScreenToWorld(Vector2 screen) const {
    return {(screen.x - static_cast<float>(width) * 0.5f) / pixelsPerUnit + position.x,
            (static_cast<float>(height) * 0.5f - screen.y) / pixelsPerUnit + position.y};
}

Ray Camera2D::ScreenPointToRay(Vector2 screen) const {
    const Vector2 world = ScreenToWorld(screen);
    return {{world.x, world.y, VIEW_ORIGIN_Z}, {0.0f, 0.0f, 1.0f}};
}

PixelRect Camera2D::WorldRectToScreen(const Rect& world) const {
    // The flip of y makes the world rectangle's upper edge, y + height, the top of the pixel
    // rectangle.
    const Vector2 topLeft = WorldToScreen({world.x, world.y + world.height});
    return {topLeft.x, topLeft.y, world.width * pixelsPerUnit, world.height * pixelsPerUnit};
}

namespace {

// The centre along one axis that keeps a view of the given extent inside [low, low + size].
float Confine(float centre, float extent, float low, float size) {
    // This case also keeps the clamp below valid, since std::clamp needs its lower limit not to
    // exceed the upper. With extent 10 inside 0 to 40, a centre of 2 becomes 5.
    if (extent >= size) {
        return low + size * 0.5f;
    }
    return std::clamp(centre, low + extent * 0.5f, low + size - extent * 0.5f);
}

}  // namespace

Camera2D Camera2D::ConfinedTo(const Rect& bounds) const {
    if (bounds.width <= 0.0f || bounds.height <= 0.0f || pixelsPerUnit <= 0.0f) {
        return *this;
    }
    Camera2D confined = *this;
    const Rect visible = VisibleWorldRect();
    confined.position.x = Confine(position.x, visible.width, bounds.x, bounds.width);
    confined.position.y = Confine(position.y, visible.height, bounds.y, bounds.height);
    return confined;
}

Camera2D Camera2D::PixelSnapped() const {
    if (pixelsPerUnit <= 0.0f) {
        return *this;
    }
    // A world point x lands on pixel (x - position.x) * ppu + width / 2: whole for every grid point
    // when position.x * ppu - width / 2 is whole (and position.y * ppu + height / 2 for y).
    Camera2D snapped = *this;
    // The half is kept as a fraction for odd sizes: width 1281, scale 16 and x 0.1 give 1.6 -
    // 640.5 = -638.9, rounded to -639, so x becomes 1.5 / 16 = 0.09375.
    const float halfWidth = static_cast<float>(width) * 0.5f;
    const float halfHeight = static_cast<float>(height) * 0.5f;
    snapped.position.x = (std::round(position.x * pixelsPerUnit - halfWidth) + halfWidth) / pixelsPerUnit;
    snapped.position.y = (std::round(position.y * pixelsPerUnit + halfHeight) - halfHeight) / pixelsPerUnit;
    return snapped;
}

Camera2D Camera2D::Showing(const Rect& world, float scale) {
    Camera2D camera;
    camera.pixelsPerUnit = scale;
    // A size that is not whole in pixels is rounded, so 10.3 units at scale 16 give 165 pixels,
    // while the centre stays exact.
    camera.width = static_cast<int>(std::lround(world.width * scale));
    camera.height = static_cast<int>(std::lround(world.height * scale));
    camera.position = {world.x + world.width * 0.5f, world.y + world.height * 0.5f};
    return camera;
}

}  // namespace Engine::Render
