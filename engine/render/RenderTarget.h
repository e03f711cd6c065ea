#pragma once
#include "engine/core/Math.h"
#include "engine/platform/Image.h"
#include "engine/render/PixelRect.h"
#include "engine/render/Texture.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine::Render {

class Renderer;

// An offscreen picture to draw into: Renderer::SetTarget(&target), draw, SetTarget(nullptr). Its
// texture can then be drawn like any other, read back or saved. Starts transparent.
class RenderTarget final {
public:
    // Most bytes one target may take where the renderer names no size limit of its own (the software
    // renderer): 8192 x 8192 pixels.
    static constexpr long long MAX_TARGET_BYTES = 8192LL * 8192LL * 4LL;

    // Throws std::runtime_error when the size is not positive, is larger than the renderer can hold
    // (see MaxSize) or the renderer cannot make target textures.
    RenderTarget(Renderer& renderer, int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int Width() const { return texture->Width(); }
    int Height() const { return texture->Height(); }
    const std::shared_ptr<Texture>& GetTexture() const { return texture; }

    // The picture with straight (not premultiplied) alpha, as it would look drawn over anything:
    // blending onto a transparent target leaves each colour multiplied by its coverage, which is
    // divided out here.
    Platform::Image ReadPixels() const;
    bool SavePng(const std::string& path,
                 Platform::PngEncoding encoding = Platform::PngEncoding::Small) const;

    // The largest target the renderer can hold: its own texture limit, or for a renderer without one
    // the largest square within MAX_TARGET_BYTES.
    static Vector2Int MaxSize(Renderer& renderer);

    // Draws a width x height picture that may be larger than one target can hold, in pieces of at most
    // maxPiece pixels (also bounded by MaxSize; {0, 0}: MaxSize alone), row by row from the top-left:
    // draw is called once per piece with the renderer aimed at a cleared, transparent target of the
    // piece's size and the piece's place in the whole picture; onPiece then receives that place and
    // the piece's pixels (straight alpha). The renderer's earlier target is restored.
    using DrawPiece = std::function<void(const PixelRect& piece)>;
    static void RenderInPieces(
        Renderer& renderer, int width, int height, const DrawPiece& draw,
        const std::function<void(const PixelRect& piece, const Platform::Image& pixels)>& onPiece,
        Vector2Int maxPiece = {0, 0});
    // The same pieces joined into one image. Throws std::runtime_error for a picture of more than
    // MAX_IMAGE_BYTES, which is better written piece by piece.
    static Platform::Image RenderWhole(Renderer& renderer, int width, int height, const DrawPiece& draw,
                                       Vector2Int maxPiece = {0, 0});
    static constexpr long long MAX_IMAGE_BYTES = 1LL << 30;

private:
    Renderer* renderer;
    std::shared_ptr<Texture> texture;
};

}  // namespace Engine::Render
