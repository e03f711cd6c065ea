/*
 * Draws into textures instead of the window and reads the result back as images with straight
 * alpha. A picture larger than one texture can be is drawn as a grid of temporary targets, each
 * read back and handed to a callback; the whole-picture variant is built on that and copies the
 * pieces into one image. The renderer's current target is shared state, so code here that switches
 * it puts the earlier one back afterwards.
 */
#include "engine/render/RenderTarget.h"

#include "engine/render/Renderer.h"
#include "engine/render/internal/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Engine::Render {

RenderTarget::RenderTarget(Renderer& targetRenderer, int width, int height) : renderer(&targetRenderer) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("A render target needs a positive size, not " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
    // Checking against the limit first gives the caller an error that names the largest size,
    // before any texture is requested.
    const Vector2Int largest = MaxSize(targetRenderer);
    if (width > largest.x || height > largest.y) {
        throw std::runtime_error("A render target of " + std::to_string(width) + "x" +
                                 std::to_string(height) + " is larger than the renderer can hold (at most " +
                                 std::to_string(largest.x) + "x" + std::to_string(largest.y) +
                                 "): draw it in pieces");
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

    // A new target texture has undefined contents, so it is cleared to full transparency, and the
    // target that was active before is then restored.
    RenderTarget* previous = renderer->Target();
    renderer->SetTarget(this);
    renderer->Clear({0.0f, 0.0f, 0.0f, 0.0f});
    renderer->SetTarget(previous);
}

RenderTarget::~RenderTarget() {
    // A target destroyed while still active is detached first, or the renderer would keep a
    // pointer to a dead object.
    if (texture->IsValid() && renderer->Target() == this) {
        renderer->SetTarget(nullptr);
    }
}

Platform::Image RenderTarget::ReadPixels() const {
    if (!texture->IsValid()) {
        return {};
    }
    RenderTarget* previous = renderer->Target();
    renderer->SetTarget(const_cast<RenderTarget*>(this));
    Platform::Image image = renderer->ReadPixels();
    renderer->SetTarget(previous);
    // Blending onto a transparent target leaves colours multiplied by their alpha, so they are
    // divided by it again, with alpha / 2 added for rounding. A channel of 64 at alpha 128 becomes
    // (16320 + 64) / 128 = 128.
    for (std::size_t at = 0; at + 3 < image.rgba.size(); at += 4) {
        const unsigned alpha = image.rgba[at + 3];
        // Alpha 0 would divide by zero, and at 255 the division changes nothing.
        if (alpha == 0 || alpha == 255) {
            continue;
        }
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const unsigned value = (image.rgba[at + channel] * 255u + alpha / 2) / alpha;
            // A channel that exceeds its alpha would pass 255 and wrap in the cast: 130 at alpha
            // 128 gives 259, held at 255.
            image.rgba[at + channel] = static_cast<std::uint8_t>(std::min(value, 255u));
        }
    }
    return image;
}

bool RenderTarget::SavePng(const std::string& path, Platform::PngEncoding encoding) const {
    return ReadPixels().SavePng(path, encoding);
}

Vector2Int RenderTarget::MaxSize(Renderer& targetRenderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(targetRenderer.State()->renderer, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0) {
        return {info.max_texture_width, info.max_texture_height};
    }
    // When the renderer reports no usable limit, the answer is the side of the largest square
    // whose four-byte pixels fit in MAX_TARGET_BYTES.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(MAX_TARGET_BYTES / 4)));
    return {side, side};
}

void RenderTarget::RenderInPieces(
    Renderer& targetRenderer, int width, int height, const DrawPiece& draw,
    const std::function<void(const PixelRect&, const Platform::Image&)>& onPiece, Vector2Int maxPiece) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("A picture needs a positive size, not " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
    const Vector2Int largest = MaxSize(targetRenderer);
    // A maxPiece component of zero or less means the renderer's own limit, and a larger request is
    // cut down to it. The last column and row take what remains: width 2500 in pieces of 1000
    // gives 1000, 1000 and 500.
    const int pieceWidth = std::min(maxPiece.x > 0 ? maxPiece.x : largest.x, largest.x);
    const int pieceHeight = std::min(maxPiece.y > 0 ? maxPiece.y : largest.y, largest.y);
    RenderTarget* previous = targetRenderer.Target();
    for (int top = 0; top < height; top += pieceHeight) {
        for (int left = 0; left < width; left += pieceWidth) {
            const PixelRect place{static_cast<float>(left), static_cast<float>(top),
                                  static_cast<float>(std::min(pieceWidth, width - left)),
                                  static_cast<float>(std::min(pieceHeight, height - top))};
            // The target lives for one pass of the loop, so its texture can be released before the
            // next piece is created.
            RenderTarget piece(targetRenderer, static_cast<int>(place.width), static_cast<int>(place.height));
            targetRenderer.SetTarget(&piece);
            try {
                // The piece has its own pixel origin at its top-left corner, so draw must shift
                // its output by place.x and place.y.
                draw(place);
            } catch (...) {
                // Restoring before the exception leaves matters, because the destructor of a piece
                // that is still active would set the target to null, not to the previous one.
                targetRenderer.SetTarget(previous);
                throw;
            }
            targetRenderer.SetTarget(previous);
            const Platform::Image pixels = piece.ReadPixels();
            // A failed read shows up as an image of the wrong size, and is stopped here before
            // onPiece sees it.
            if (pixels.width != piece.Width() || pixels.height != piece.Height()) {
                throw std::runtime_error("Cannot read a piece of the picture back");
            }
            onPiece(place, pixels);
        }
    }
}

Platform::Image RenderTarget::RenderWhole(Renderer& targetRenderer, int width, int height,
                                          const DrawPiece& draw, Vector2Int maxPiece) {
    // The product is computed as long long so that it cannot overflow int before the comparison.
    // Sizes of zero or less pass through and are rejected by RenderInPieces.
    if (width > 0 && height > 0 && static_cast<long long>(width) * height * 4 > MAX_IMAGE_BYTES) {
        throw std::runtime_error("A picture of " + std::to_string(width) + "x" + std::to_string(height) +
                                 " is too large to hold as one image: write it piece by piece");
    }
    Platform::Image whole;
    whole.width = width;
    whole.height = height;
    // Clamping at 0 keeps a negative size from turning into a huge unsigned allocation before that
    // rejection.
    whole.rgba.assign(
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4, 0);
    RenderInPieces(
        targetRenderer, width, height, draw,
        [&whole](const PixelRect& place, const Platform::Image& pixels) {
            const auto left = static_cast<std::size_t>(place.x);
            const auto top = static_cast<std::size_t>(place.y);
            const auto rowBytes = static_cast<std::size_t>(pixels.width) * 4;
            for (int row = 0; row < pixels.height; ++row) {
                // Source rows are as wide as the piece, destination rows as wide as the whole. In
                // a picture 2500 wide, row 2 of the piece at left 1000, top 0 starts at pixel
                // 6000, byte 24000.
                std::memcpy(&whole.rgba[((top + static_cast<std::size_t>(row)) *
                                             static_cast<std::size_t>(whole.width) +
                                         left) *
                                        4],
                            &pixels.rgba[static_cast<std::size_t>(row) * rowBytes], rowBytes);
            }
        },
        maxPiece);
    return whole;
}

}  // namespace Engine::Render
