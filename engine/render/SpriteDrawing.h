#pragma once
#include "engine/core/Math.h"
#include "engine/render/Camera2D.h"

#include <cstdint>

namespace Engine::Render {

class Renderer;
struct Sprite;

// Draws a sprite over the world rectangle whose lower-left corner is `lowerLeft` and size `size`, with
// the map editor's flip flags (TileFlip) and a tint. Edges are rounded to whole pixels, so neighbouring
// tiles meet without seams. False when nothing was drawn (no picture, outside the view).
bool DrawSprite(Renderer& renderer, const Camera2D& camera, const Sprite& sprite, Vector2 lowerLeft,
                Vector2 size, std::uint8_t flip, Color tint);

}  // namespace Engine::Render
