#pragma once
#include "engine/core/Math.h"
#include "engine/render/PixelRect.h"

namespace Engine::Render {

// An orthographic view of the world: the world point `position` sits at the centre of a viewport of
// width × height pixels, and one world unit spans pixelsPerUnit pixels. World y points up, pixel y
// down. Plain value; the follow camera and the tools fill it.
struct Camera2D {
    Vector2 position;
    float pixelsPerUnit = 16.0f;
    int width = 1280;
    int height = 720;

    // The world rectangle the viewport shows.
    Rect VisibleWorldRect() const;
    // A world point in viewport pixels.
    Vector2 WorldToScreen(Vector2 world) const;
    Vector2 ScreenToWorld(Vector2 screen) const;
    // The pixel rectangle of a world rectangle (lower-left corner and size in world units).
    PixelRect WorldRectToScreen(const Rect& world) const;

    // A camera that shows the world rectangle exactly, at the given scale.
    static Camera2D Showing(const Rect& world, float pixelsPerUnit);
};

}  // namespace Engine::Render
