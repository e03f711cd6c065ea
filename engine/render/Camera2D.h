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
    // The ray through a viewport pixel into the world: the view looks down on the map's plane along +z,
    // so the ray starts in front of every object (at VIEW_ORIGIN_Z) above the pixel's world point and
    // points along +z with unit length.
    Ray ScreenPointToRay(Vector2 screen) const;
    static constexpr float VIEW_ORIGIN_Z = -1000.0f;
    // The pixel rectangle of a world rectangle (lower-left corner and size in world units).
    PixelRect WorldRectToScreen(const Rect& world) const;

    // The view moved the least so that it shows nothing outside bounds; along an axis where the view
    // is larger than bounds it is centred on them. An empty bounds rectangle leaves the view as it is.
    Camera2D ConfinedTo(const Rect& bounds) const;
    // The pixel-perfect view: the centre moved by less than a pixel so that every world point on the
    // pixel grid (a whole number of 1/pixelsPerUnit units) lands on a whole viewport pixel, for odd
    // viewport sizes too. A camera that moves smoothly then never draws a sprite between pixels.
    Camera2D PixelSnapped() const;

    // A camera that shows the world rectangle exactly, at the given scale.
    static Camera2D Showing(const Rect& world, float pixelsPerUnit);
};

}  // namespace Engine::Render
