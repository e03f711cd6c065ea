#include "engine/render/RenderTarget.h"

#include "engine/render/Renderer.h"
#include "engine/render/internal/SdlRenderer.h"

#include <stdexcept>
#include <string>

namespace Engine::Render {

RenderTarget::RenderTarget(Renderer& targetRenderer, int width, int height) : renderer(&targetRenderer) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("A render target needs a positive size, not " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
    SDL_Renderer* sdlRenderer = renderer->State()->renderer;
    SDL_Texture* sdlTexture =
        SDL_CreateTexture(sdlRenderer, Internal::RGBA_FORMAT, SDL_TEXTUREACCESS_TARGET, width, height);
    if (sdlTexture == nullptr) {
        throw std::runtime_error(std::string("Cannot create a render target: ") + SDL_GetError());
    }
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    auto handle = std::make_unique<Internal::TextureHandle>();
    handle->owner = renderer->State();
    handle->texture = sdlTexture;
    texture = std::make_shared<Texture>(std::move(handle), width, height);

    RenderTarget* previous = renderer->Target();
    renderer->SetTarget(this);
    renderer->Clear({0.0f, 0.0f, 0.0f, 0.0f});
    renderer->SetTarget(previous);
}

RenderTarget::~RenderTarget() {
    if (texture->IsValid() && renderer->Target() == this) {
        renderer->SetTarget(nullptr);
    }
}

Image RenderTarget::ReadPixels() const {
    if (!texture->IsValid()) {
        return {};
    }
    RenderTarget* previous = renderer->Target();
    renderer->SetTarget(const_cast<RenderTarget*>(this));
    Image image = renderer->ReadPixels();
    renderer->SetTarget(previous);
    return image;
}

bool RenderTarget::SavePng(const std::string& path) const {
    return ReadPixels().SavePng(path);
}

}  // namespace Engine::Render
