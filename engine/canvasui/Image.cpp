/*
 * Draws the sprite's texture tinted by the colour, or a filled rectangle when no texture can be
 * had.
 */
#include "engine/canvasui/Image.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAsset.h"

namespace Engine::CanvasUi {

void Image::Draw(Render::Renderer& renderer, const Render::PixelRect& rect, float) const {
    const Render::Texture* texture =
        sprite != nullptr && sprite->texture != nullptr ? sprite->texture->TextureFor(renderer) : nullptr;
    // Past this return sprite is known to be non-null, which the lines below rely on.
    if (texture == nullptr) {
        renderer.FillRect(rect, GetColor());
        return;
    }
    Render::DrawOptions options;
    if (!sprite->rect.Empty()) {
        options.source = sprite->rect;
    }
    options.tint = GetColor();
    renderer.DrawTexture(*texture, rect, options);
}

}  // namespace Engine::CanvasUi
