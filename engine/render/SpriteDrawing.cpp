#include "engine/render/SpriteDrawing.h"

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAsset.h"
#include "engine/render/Tile.h"

#include <cmath>

namespace Engine::Render {

FlipDrawing ToFlipDrawing(std::uint8_t flip) {
    const bool horizontal = (flip & TileFlip::HORIZONTAL) != 0;
    const bool vertical = (flip & TileFlip::VERTICAL) != 0;
    if ((flip & TileFlip::DIAGONAL) == 0) {
        return {horizontal, vertical, 0.0f};
    }
    // The renderer mirrors first and then turns clockwise. A swap of the axes is a vertical mirror
    // turned by 90°; adding the editor's horizontal and vertical flips on top of it gives these four.
    if (!horizontal && !vertical) {
        return {false, true, 90.0f};
    }
    if (horizontal && !vertical) {
        return {false, false, 90.0f};
    }
    if (!horizontal && vertical) {
        return {false, false, 270.0f};
    }
    return {true, false, 90.0f};
}

bool DrawSprite(Renderer& renderer, const Camera2D& camera, const Sprite& sprite, Vector2 lowerLeft,
                Vector2 size, std::uint8_t flip, Color tint, float rotationDegrees, Vector2 pivot) {
    if (!sprite.texture || tint.a <= 0.0f) {
        return false;
    }
    const Vector2 topLeft = camera.WorldToScreen({lowerLeft.x, lowerLeft.y + size.y});
    const Vector2 bottomRight = camera.WorldToScreen({lowerLeft.x + size.x, lowerLeft.y});
    const float left = std::round(topLeft.x);
    const float top = std::round(topLeft.y);
    const float right = std::round(bottomRight.x);
    const float bottom = std::round(bottomRight.y);
    const bool rotated = rotationDegrees != 0.0f;
    // A turned picture may reach into the view from outside it: only an unturned one is culled here.
    if (right <= left || bottom <= top) {
        return false;
    }
    if (!rotated && (right <= 0.0f || bottom <= 0.0f || left >= static_cast<float>(camera.width) ||
                     top >= static_cast<float>(camera.height))) {
        return false;
    }
    const Texture* texture = sprite.texture->TextureFor(renderer);
    if (texture == nullptr) {
        return false;
    }
    DrawOptions options;
    options.source = sprite.rect;
    options.tint = tint;
    const FlipDrawing mirrored = ToFlipDrawing(flip);
    options.flipX = mirrored.flipX;
    options.flipY = mirrored.flipY;
    options.angleDegrees = mirrored.angleDegrees;
    if (rotated) {
        // The screen's y runs down, so a counter-clockwise turn in the world is a clockwise one there.
        options.angleDegrees -= rotationDegrees;
        options.rotationCentre = Vector2{pivot.x * (right - left), (1.0f - pivot.y) * (bottom - top)};
    }
    renderer.DrawTexture(*texture, {left, top, right - left, bottom - top}, options);
    return true;
}

}  // namespace Engine::Render
