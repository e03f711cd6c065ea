/*
 * Turns an object's transform into the rectangle, mirroring and rotation that DrawSprite needs,
 * and records whether anything was drawn.
 */
#include "engine/render2d/SpriteRenderer.h"

#include "engine/render/SpriteDrawing.h"
#include "engine/render/Tile.h"
#include "engine/scene/GameObject.h"

#include <cmath>

namespace Engine::Render {

std::size_t SpriteRenderer::Draw(Renderer& renderer, const Camera2D& camera) {
    if (!sprite) {
        SetVisible(false);
        return 0;
    }
    const Vector3 position = transform().Position();
    const Vector3 scale = transform().LossyScale();
    const Vector2 base = sprite->WorldSize();
    const Vector2 size{base.x * std::abs(scale.x), base.y * std::abs(scale.y)};
    // With pivot.x 0.5, width 2 and position.x 10 the left edge is at 9.
    const Vector2 lowerLeft{position.x - sprite->pivot.x * size.x, position.y - sprite->pivot.y * size.y};
    std::uint8_t flip = TileFlip::NONE;
    // A negative scale mirrors too, and two mirrorings cancel: flipX with scale.x -2 draws
    // unflipped at double width.
    if (flipX != (scale.x < 0.0f)) {
        flip |= TileFlip::HORIZONTAL;
    }
    if (flipY != (scale.y < 0.0f)) {
        flip |= TileFlip::VERTICAL;
    }
    const bool drawn = DrawSprite(renderer, camera, *sprite, lowerLeft, size, flip, color,
                                  transform().Rotation(), sprite->pivot);
    SetVisible(drawn);
    return drawn ? 1 : 0;
}

}  // namespace Engine::Render
