#pragma once
#include "engine/core/Math.h"
#include "engine/platform/Image.h"
#include "engine/render/DrawRecord.h"
#include "engine/render/Fonts.h"
#include "engine/render/PixelRect.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Engine::Render {

class RenderTarget;
class Texture;

namespace Internal {
struct RendererState;
}

// How a texture is drawn.
struct DrawOptions {
    std::optional<PixelRect> source;     // part of the texture in texture pixels; the whole texture if unset
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the texture's colour and alpha
    float angleDegrees = 0.0f;           // clockwise, about rotationCentre
    // From the destination's top-left corner, in pixels; the destination's centre when unset.
    std::optional<Vector2> rotationCentre;
    bool flipX = false;
    bool flipY = false;
    // The caller knows every pixel drawn is opaque: at full alpha it is copied rather than blended.
    bool opaque = false;
    // Adds the tinted colour, weighted by its alpha, to what is there (lights and glows); the
    // destination's alpha is kept.
    bool additive = false;
};

// One piece of a texture for Renderer::DrawTextureCopies: the source in whole texture pixels, the
// destination in target pixels, mirrored and then turned clockwise about the destination's centre as
// DrawOptions does.
struct TextureCopy {
    int sourceX = 0;
    int sourceY = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    PixelRect destination;
    float angleDegrees = 0.0f;
    bool flipX = false;
    bool flipY = false;
};

// Draws into the window's frame or into an offscreen target. Coordinates are output pixels of the
// current target, origin top-left, y down. Alpha blending is on; an opaque colour, and a texture
// without a translucent pixel drawn at full alpha, are copied instead, to the same pixels. Owned by
// its Window; main thread only.
class Renderer final {
public:
    explicit Renderer(std::shared_ptr<Internal::RendererState> rendererState);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Clear(Color color);
    void FillRect(const PixelRect& rect, Color color);
    void DrawRectOutline(const PixelRect& rect, Color color, float thickness = 1.0f);
    void DrawLine(float x1, float y1, float x2, float y2, Color color);
    void DrawTexture(const Texture& texture, const PixelRect& destination, const DrawOptions& options = {});
    // Pieces of one texture with one tint, in order: the texture's colour, alpha and blend state are set
    // once for all of them, and each piece covers the pixels DrawTexture gives it.
    void DrawTextureCopies(const Texture& texture, std::span<const TextureCopy> copies, Color tint);
    // A rectangle with rounded corners (radii: top-left, top-right, bottom-right, bottom-left), each
    // radius limited to half the shorter side.
    void FillRoundedRect(const PixelRect& rect, const float radii[4], Color color);
    // The ring between a rounded rectangle and the same shape inset by each side's width (top, right,
    // bottom, left), each side in its own colour (same order).
    void DrawRoundedBorder(const PixelRect& rect, const float radii[4], const float widths[4],
                           const Color colors[4]);
    // One line of text, its top-left corner at (x, y); colour emoji keep their colours and take only the
    // alpha. Rendered runs are cached as textures. Returns the width drawn.
    float DrawText(std::string_view text, float x, float y, float pixelSize, FontStyle style, Color color);

    // Clipping nests: each pushed rectangle is intersected with the current one.
    void PushClip(const PixelRect& rect);
    void PopClip();
    bool HasClip() const { return !clips.empty(); }

    // While a record is held, every draw call adds itself to it (see DrawRecord); with drawPixels false
    // the calls only record and change no pixel, a dry run. Null stops recording, and calls draw again.
    // The record must outlive its holding.
    void Record(DrawRecord* into, bool drawPixels = true);

    // Null draws into the window's frame again. The target must outlive its use as a target.
    void SetTarget(RenderTarget* target);
    RenderTarget* Target() const { return target; }

    // Size of the current target in pixels.
    Vector2Int OutputSize() const;
    // The current target's pixels.
    Platform::Image ReadPixels() const;

    // For engine_render's own sources.
    const std::shared_ptr<Internal::RendererState>& State() const { return state; }
    // The window's frame texture that stands for "no target" (null draws on the backbuffer).
    void SetFrameTarget(const std::shared_ptr<Texture>& frame);

private:
    void ApplyTarget();
    void ApplyClip();
    // Adds a call of this kind that may touch area to the held record; returns the pixels it may touch.
    PixelRect Note(int kind, const PixelRect& area, bool clipped = true);

    struct TextCache;

    std::shared_ptr<Internal::RendererState> state;
    std::unique_ptr<TextCache> textCache;
    RenderTarget* target = nullptr;
    std::shared_ptr<Texture> frameTarget;
    std::vector<PixelRect> clips;
    DrawRecord* record = nullptr;
    bool drawing = true;  // false during a dry run
};

}  // namespace Engine::Render
