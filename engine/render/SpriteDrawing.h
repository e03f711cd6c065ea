#pragma once
#include "engine/core/Math.h"
#include "engine/render/Camera2D.h"

#include <cstdint>

namespace Engine::Render {

class Renderer;
struct Sprite;

// How the renderer draws the map editor's flip flags (TileFlip): mirrored, then turned clockwise.
struct FlipDrawing {
    bool flipX = false;
    bool flipY = false;
    float angleDegrees = 0.0f;
};
FlipDrawing ToFlipDrawing(std::uint8_t flip);

// Draws a sprite over the world rectangle whose lower-left corner is `lowerLeft` and size `size`, with
// the map editor's flip flags (TileFlip) and a tint. Edges are rounded to whole pixels, so neighbouring
// tiles meet without seams. False when nothing was drawn (no picture, outside the view). A rotation
// turns the picture counter-clockwise (world y up) by rotationDegrees about the point `pivot` of the
// rectangle (0..1 from its lower-left corner).
bool DrawSprite(Renderer& renderer, const Camera2D& camera, const Sprite& sprite, Vector2 lowerLeft,
                Vector2 size, std::uint8_t flip, Color tint, float rotationDegrees = 0.0f,
                Vector2 pivot = {0.0f, 0.0f});

}  // namespace Engine::Render
