/*
 * Builds a picture's texture separately for each renderer, caches it by the renderer's address,
 * and builds it again when the cached one is null or no longer valid.
 */
#include "engine/render/TextureAsset.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace Engine::Render {

TextureAsset::TextureAsset(std::string assetName, Platform::Image pixels)
    : name(std::move(assetName)), image(std::move(pixels)) {}

const Texture* TextureAsset::TextureFor(Renderer& renderer) const {
    auto& slot = textures[&renderer];
    if (!slot || !slot->IsValid()) {
        slot = image.Empty() ? nullptr : Texture::FromImage(renderer, image);
    }
    return slot.get();
}

}  // namespace Engine::Render
