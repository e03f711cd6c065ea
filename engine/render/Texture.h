#pragma once
#include "engine/platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Engine::Render {

class Renderer;

namespace Internal {
struct RendererState;
struct TextureHandle;
}  // namespace Internal

// A picture held by a renderer, ready to draw. Shared by whoever draws it; it may outlive its renderer,
// after which it draws nothing. Main thread only.
class Texture final {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // PNG or JPEG from a file or from bytes in memory. Null, with a console error naming the source,
    // when the data cannot be decoded.
    static std::shared_ptr<Texture> LoadFromFile(Renderer& renderer, const std::string& path);
    static std::shared_ptr<Texture> LoadFromBytes(Renderer& renderer, std::span<const std::uint8_t> bytes,
                                                  const std::string& nameForErrors = "bytes");
    static std::shared_ptr<Texture> FromImage(Renderer& renderer, const Platform::Image& image);

    int Width() const { return width; }
    int Height() const { return height; }
    // False once the renderer that made it is gone.
    bool IsValid() const;

    // For engine_render's own sources.
    Internal::TextureHandle& Handle() const { return *handle; }
    explicit Texture(std::unique_ptr<Internal::TextureHandle> textureHandle, int textureWidth,
                     int textureHeight);

private:
    std::unique_ptr<Internal::TextureHandle> handle;
    int width = 0;
    int height = 0;
};

}  // namespace Engine::Render
