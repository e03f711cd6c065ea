#pragma once
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace Engine::Render {

class Renderer;

// An offscreen picture to draw into: Renderer::SetTarget(&target), draw, SetTarget(nullptr). Its
// texture can then be drawn like any other, read back or saved. Starts transparent.
class RenderTarget final {
public:
    // Throws std::runtime_error when the renderer cannot make target textures.
    RenderTarget(Renderer& renderer, int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int Width() const { return texture->Width(); }
    int Height() const { return texture->Height(); }
    const std::shared_ptr<Texture>& GetTexture() const { return texture; }

    Image ReadPixels() const;
    bool SavePng(const std::string& path) const;

private:
    Renderer* renderer;
    std::shared_ptr<Texture> texture;
};

}  // namespace Engine::Render
