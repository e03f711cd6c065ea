/*
 * Turns picture data into SDL textures: LoadFromFile reads the bytes, LoadFromBytes decodes them,
 * FromImage wraps the pixels in a surface and FromSurface uploads that. A step that fails logs to
 * the console and returns null, which the callers pass on. The finished Texture owns a handle that
 * ties the SDL texture to its renderer's state, so it can tell later whether the texture still
 * exists.
 */
#include "engine/render/Texture.h"

#include "engine/core/Console.h"
#include "engine/platform/Images.h"
#include "engine/render/Renderer.h"
#include "engine/render/internal/SdlRenderer.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace Engine::Render {

namespace {
// True when no pixel of surface lets what is under it show through. A format this cannot read
// pixel by pixel counts as translucent, which only costs speed.
bool IsOpaque(SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    // Without alpha bits or a palette the format cannot store transparency, so no pixel has to be
    // read.
    if (format->Amask == 0 && format->palette == nullptr) {
        return true;
    }
    if (format->BytesPerPixel != 4 || format->palette != nullptr) {
        return false;
    }
    // Some surfaces expose their pixels only while locked; the unlock below repeats the same test
    // to stay paired with this one.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        // Rows are stepped by pitch, in bytes, because a row may be padded beyond width * 4.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            // A pixel is opaque when its alpha bits are all set. With 8 alpha bits, 255 passes and
            // 254 ends both loops.
            if ((row[x] & format->Amask) != format->Amask) {
                opaque = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return opaque;
}

// Copies the surface into a new texture and leaves the surface to the caller, who still has to
// free it.
std::shared_ptr<Texture> FromSurface(Renderer& renderer, SDL_Surface* surface, const std::string& name) {
    SDL_Texture* sdlTexture = SDL_CreateTextureFromSurface(renderer.State()->renderer, surface);
    if (sdlTexture == nullptr) {
        Console::Error("Cannot create a texture from " + name + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    auto handle = std::make_unique<Internal::TextureHandle>();
    handle->owner = renderer.State();
    handle->texture = sdlTexture;
    // Worked out now, while the surface is at hand: its pixels are not kept after the upload.
    handle->opaque = IsOpaque(surface);
    return std::make_shared<Texture>(std::move(handle), surface->w, surface->h);
}
}  // namespace

Texture::Texture(std::unique_ptr<Internal::TextureHandle> textureHandle, int textureWidth, int textureHeight)
    : handle(std::move(textureHandle)), width(textureWidth), height(textureHeight) {}

Texture::~Texture() {
    // A renderer frees its textures when it goes; only a living one's texture is ours to free.
    if (SDL_Texture* texture = handle->Get()) {
        SDL_DestroyTexture(texture);
    }
}

bool Texture::IsValid() const {
    return handle->Get() != nullptr;
}

std::shared_ptr<Texture> Texture::LoadFromFile(Renderer& renderer, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Console::Error("Cannot load texture " + path + ": the file cannot be opened");
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    return LoadFromBytes(renderer, bytes, path);
}

std::shared_ptr<Texture> Texture::LoadFromBytes(Renderer& renderer, std::span<const std::uint8_t> bytes,
                                                const std::string& nameForErrors) {
    if (bytes.empty()) {
        Console::Error("Cannot load texture " + nameForErrors + ": no data");
        return nullptr;
    }
    std::string reason;
    const std::optional<Platform::Image> image = Platform::Images::Decode(bytes, &reason);
    if (!image) {
        Console::Error("Cannot load texture " + nameForErrors + ": " + reason);
        return nullptr;
    }
    return FromImage(renderer, *image);
}

std::shared_ptr<Texture> Texture::FromImage(Renderer& renderer, const Platform::Image& image) {
    if (image.Empty()) {
        Console::Error("Cannot create a texture from an empty image");
        return nullptr;
    }
    // The surface borrows the image's memory instead of copying it, so the image must outlive it.
    // Rows are tightly packed, 4 bytes a pixel: a width of 10 gives a pitch of 40. The const_cast
    // is there because SDL takes a non-const pointer; the pixels are just read here.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                           image.height, 32, image.width * 4, Internal::RGBA_FORMAT);
    if (surface == nullptr) {
        Console::Error(std::string("Cannot create a texture from an image: ") + SDL_GetError());
        return nullptr;
    }
    auto texture = FromSurface(renderer, surface, "an image");
    // Frees the surface but not the borrowed pixels, and runs whether or not the upload worked.
    SDL_FreeSurface(surface);
    return texture;
}

}  // namespace Engine::Render
