/*
 * Turns drawing calls into SDL renderer calls and, while a record is held, folds their arguments
 * into a running digest along with the pixels they may touch. Drawing methods follow one path:
 * drop what would draw nothing, record, stop if this is a dry run, then set SDL's colour or
 * texture state and draw. The clip stack and the current target are kept here and handed to SDL by
 * ApplyClip and ApplyTarget, so code that changes SDL's clip must call ApplyClip afterwards.
 * Rounded shapes are built from spans one pixel row high, and text from cached run textures that
 * go through DrawTexture.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Console.h"
#include "engine/core/Hash.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/render/internal/FontLibrary.h"
#include "engine/render/internal/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace Engine::Render {

namespace {
// Clamps before scaling, so a channel outside 0 to 1 cannot wrap round in the byte. 0.5 gives
// 127.5, which rounds to 128.
Uint8 ToByte(float channel) {
    if (channel <= 0.0f) {
        return 0;
    }
    if (channel >= 1.0f) {
        return 255;
    }
    return static_cast<Uint8>(std::lround(channel * 255.0f));
}

SDL_FRect ToSdl(const PixelRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// The rectangle SDL clips to for a clip in output pixels: the whole pixels it touches.
SDL_Rect ClipPixels(const PixelRect& clip) {
    // SDL takes an empty clip rectangle as "no clipping"; a one-pixel rectangle outside the target
    // clips everything instead.
    if (clip.Empty()) {
        // Ends at -1 on both axes, so Note's intersection of this clip with an area already cut to
        // the output is empty too.
        return {-2, -2, 1, 1};
    }
    // Both edges move outward: a clip from 1.5 to 3.5 starts at 1 and is 4 - 1 = 3 pixels wide,
    // covering pixels 1 to 3.
    return {static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
            static_cast<int>(std::ceil(clip.Right()) - std::floor(clip.x)),
            static_cast<int>(std::ceil(clip.Bottom()) - std::floor(clip.y))};
}

// Kinds of call in a record's digest.
enum CallKind : int {
    // The kind is hashed with the arguments, so a clear and a fill of the whole target in the same
    // colour still give different digests.
    CALL_CLEAR = 1,
    CALL_FILL,
    CALL_LINE,
    CALL_TEXTURE,
    CALL_ROUNDED,
    CALL_BORDER,
    CALL_TEXT
};

// Whether a picture lands other than pixel for pixel: then a clip across it moves its sampling.
bool Stretched(float sourceWidth, float sourceHeight, const PixelRect& destination, float angle,
               bool flipped) {
    // Source sizes are rounded because DrawTexture rounds its source to whole texels; the
    // destination is compared as it is. 32 x 32 into 32 x 32 is not stretched, into 32.5 x 32 it
    // is.
    return std::round(sourceWidth) != destination.width || std::round(sourceHeight) != destination.height ||
           angle != 0.0f || flipped;
}

// Continues the hash from the digest so far and adds the values left to right, so the order of
// calls and of arguments both count. Reordering the arguments at a call site changes every digest
// that follows.
template <class... T>
void Mix(DrawRecord& record, const T&... values) {
    Fnv1a64 hash(record.digest);
    (hash.AddValue(values), ...);
    record.digest = hash.Value();
}

// The colour of the next fill or line; an opaque one is written without blending, to the same pixels.
void SetColor(SDL_Renderer* renderer, Color color) {
    // Opacity is judged on the rounded byte: an alpha of 0.999 becomes 255 and is written without
    // blending.
    const Uint8 alpha = ToByte(color.a);
    SDL_SetRenderDrawColor(renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), alpha);
    SDL_SetRenderDrawBlendMode(renderer,
                               alpha == SDL_ALPHA_OPAQUE ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}
}  // namespace

// Textures of rendered text runs, white (tinted when drawn) or in the emoji font's own colours, and
// texts split into such runs: splitting and measuring a text takes longer than drawing it.
struct Renderer::TextCache {
    // Applies to each of the two maps separately; a map that reaches it is emptied whole before
    // the next entry goes in.
    static constexpr std::size_t LIMIT = 2048;

    // Scale turns the texture's size into the drawn size, while width is how far the pen moves on.
    // The two are independent, so a run without a texture still takes up its width.
    struct PlacedRun {
        std::shared_ptr<Texture> texture;  // null for a run that cannot be rendered
        float scale = 1.0f;
        float width = 0.0f;
        bool colour = false;
    };

    // Renders a run the first time it is asked for and returns the stored texture after that. The
    // result is null when SDL could not make the surface or the texture.
    std::shared_ptr<Texture> RunTexture(const Internal::TextRun& run,
                                        const std::shared_ptr<Internal::RendererState>& owner) {
        // The id is all digits, so the first colon ends it whatever the text holds: face 7 with
        // "a:b" gives "7:a:b".
        const std::string key = std::to_string(run.faceId) + ':' + run.text;
        auto found = runs.find(key);
        if (found != runs.end()) {
            return found->second;
        }
        if (runs.size() >= LIMIT) {
            // Only this map's references go. Placed runs in lines, and those DrawText is still
            // collecting, share ownership of their textures and stay valid.
            runs.clear();
        }
        // White is neutral under SDL's colour modulation, so one texture serves every text colour.
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(run.font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        std::shared_ptr<Texture> texture;
        if (surface != nullptr) {
            SDL_Texture* sdlTexture = SDL_CreateTextureFromSurface(owner->renderer, surface);
            if (sdlTexture != nullptr) {
                SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
                auto handle = std::make_unique<Internal::TextureHandle>();
                handle->owner = owner;
                handle->texture = sdlTexture;
                texture = std::make_shared<Texture>(std::move(handle), surface->w, surface->h);
            }
            // SDL copied the pixels into the texture, so the surface is released whether or not
            // that worked. Its size has to be read before this.
            SDL_FreeSurface(surface);
        }
        // A run that cannot be rendered is remembered as empty so it is not tried every frame.
        runs.emplace(key, texture);
        return texture;
    }

    std::unordered_map<std::string, std::shared_ptr<Texture>> runs;
    // By the primary face's id (new for every face opened, so fonts set again start afresh) and text.
    std::unordered_map<std::string, std::vector<PlacedRun>> lines;
};

Renderer::Renderer(std::shared_ptr<Internal::RendererState> rendererState)
    : state(std::move(rendererState)), textCache(std::make_unique<TextCache>()) {
    // The parameter has been moved from by now, so the member is used.
    SDL_SetRenderDrawBlendMode(state->renderer, SDL_BLENDMODE_BLEND);
}

// Defined here, where TextCache is a complete type, as the unique_ptr needs that to delete it.
Renderer::~Renderer() = default;

// Without a record drawPixels is ignored, so Record(nullptr, false) still turns drawing back on.
void Renderer::Record(DrawRecord* into, bool drawPixels) {
    record = into;
    drawing = into == nullptr || drawPixels;
}

// Needs a held record. The call enters the digest even when it touches no pixel; only the bounds
// are left alone then, and an empty rectangle is returned.
PixelRect Renderer::Note(int kind, const PixelRect& area, bool clipped) {
    const Vector2Int output = OutputSize();
    // SDL rounds positions and sizes its own way: a pixel of margin holds whatever it makes of them.
    PixelRect touched{std::floor(area.x) - 1.0f, std::floor(area.y) - 1.0f, 0.0f, 0.0f};
    // An area from x = 10.4 to 15.6 starts at 10 - 1 = 9 and ends at 16 + 1 = 17, so 8 pixels are
    // noted.
    touched.width = std::ceil(area.Right()) + 1.0f - touched.x;
    touched.height = std::ceil(area.Bottom()) + 1.0f - touched.y;
    touched = touched.Intersect(
        {0.0f, 0.0f, static_cast<float>(std::max(0, output.x)), static_cast<float>(std::max(0, output.y))});
    // All zeros stands for "no clip" in the digest. A real clip goes through ClipPixels, so the
    // record uses the same whole pixels ApplyClip gives SDL.
    SDL_Rect clip{0, 0, 0, 0};
    if (clipped && !clips.empty()) {
        clip = ClipPixels(clips.back());
        touched = touched.Intersect({static_cast<float>(clip.x), static_cast<float>(clip.y),
                                     static_cast<float>(clip.w), static_cast<float>(clip.h)});
    }
    // Hashes the area as passed, not the widened one, so a move by a fraction of a pixel still
    // changes the digest.
    Mix(*record, kind, clip.x, clip.y, clip.w, clip.h, area);
    if (touched.Empty()) {
        return {};
    }
    record->bounds = record->bounds.Union(touched);
    return touched;
}

void Renderer::Clear(Color color) {
    if (record != nullptr) {
        Mix(*record, color);
        const Vector2Int output = OutputSize();
        // Unclipped, because the clear below covers the whole target whatever clip is pushed.
        Note(CALL_CLEAR, {0.0f, 0.0f, static_cast<float>(output.x), static_cast<float>(output.y)}, false);
    }
    if (!drawing) {
        return;
    }
    SDL_Renderer* sdl = state->renderer;
    // Clearing ignores the clip rectangle's absence but not its presence: clear the whole target.
    SDL_RenderSetClipRect(sdl, nullptr);
    SetColor(sdl, color);
    SDL_RenderClear(sdl);
    // Puts back the clip lifted above; without it later draws would go unclipped.
    ApplyClip();
}

// Empty and fully transparent fills return before recording, so they leave the digest as it was.
void Renderer::FillRect(const PixelRect& rect, Color color) {
    if (rect.Empty() || color.a <= 0.0f) {
        return;
    }
    if (record != nullptr) {
        Mix(*record, color);
        Note(CALL_FILL, rect);
    }
    if (!drawing) {
        return;
    }
    SetColor(state->renderer, color);
    const SDL_FRect sdlRect = ToSdl(rect);
    SDL_RenderFillRectF(state->renderer, &sdlRect);
}

void Renderer::DrawRectOutline(const PixelRect& rect, Color color, float thickness) {
    if (rect.Empty() || thickness <= 0.0f) {
        return;
    }
    // At most half the shorter side, so opposite strips cannot overlap. A 10 x 6 rectangle with
    // thickness 4 gets t = 3; its side strips are then 0 high and FillRect drops them.
    const float t = std::min(thickness, std::min(rect.width, rect.height) / 2.0f);
    FillRect({rect.x, rect.y, rect.width, t}, color);
    FillRect({rect.x, rect.Bottom() - t, rect.width, t}, color);
    // The sides fit between the top and bottom strips, so a translucent colour is not blended
    // twice in the corners. Recording and the dry run are left to FillRect.
    FillRect({rect.x, rect.y + t, t, rect.height - 2 * t}, color);
    FillRect({rect.Right() - t, rect.y + t, t, rect.height - 2 * t}, color);
}

void Renderer::DrawLine(float x1, float y1, float x2, float y2, Color color) {
    if (record != nullptr) {
        Mix(*record, color, x1, y1, x2, y2);
        const float left = std::min(x1, x2);
        const float top = std::min(y1, y2);
        // The extra pixel gives a horizontal or vertical line an area: with y1 equal to y2 the
        // height is 1 rather than 0.
        Note(CALL_LINE, {left, top, std::max(x1, x2) - left + 1.0f, std::max(y1, y2) - top + 1.0f});
    }
    if (!drawing) {
        return;
    }
    SetColor(state->renderer, color);
    SDL_RenderDrawLineF(state->renderer, x1, y1, x2, y2);
}

namespace {
// Sets the tint and blend state a texture is drawn with.
void PrepareTexture(SDL_Texture* sdlTexture, bool opaqueTexture, Color tint, bool opaque, bool additive) {
    // SDL keeps these settings on the texture, so they are set again before drawing rather than
    // relied on from an earlier call.
    SDL_SetTextureColorMod(sdlTexture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    const Uint8 alpha = ToByte(tint.a);
    SDL_SetTextureAlphaMod(sdlTexture, alpha);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (additive) {
        // Tested first, so an additive draw stays additive even for an opaque texture.
        blend = SDL_BLENDMODE_ADD;
    } else if ((opaqueTexture || opaque) && alpha == SDL_ALPHA_OPAQUE) {
        // Needs full tint alpha as well: at half alpha an unblended copy would replace what is
        // beneath instead of mixing with it.
        blend = SDL_BLENDMODE_NONE;
    }
    SDL_SetTextureBlendMode(sdlTexture, blend);
}

SDL_RendererFlip ToSdlFlip(bool flipX, bool flipY) {
    int flip = SDL_FLIP_NONE;
    if (flipX) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (flipY) {
        flip |= SDL_FLIP_VERTICAL;
    }
    return static_cast<SDL_RendererFlip>(flip);
}
}  // namespace

void Renderer::DrawTexture(const Texture& texture, const PixelRect& destination, const DrawOptions& options) {
    SDL_Texture* sdlTexture = texture.Handle().Get();
    // Returns before recording, so a texture without an SDL handle or a fully transparent tint
    // leaves no trace in the record.
    if (sdlTexture == nullptr || destination.Empty() || options.tint.a <= 0.0f) {
        return;
    }
    if (record != nullptr) {
        const PixelRect whole{0.0f, 0.0f, static_cast<float>(texture.Width()),
                              static_cast<float>(texture.Height())};
        const PixelRect source = options.source.value_or(whole);
        const Vector2 centre = options.rotationCentre.value_or(Vector2{-1.0f, -1.0f});
        Mix(*record, sdlTexture, whole, source, options.tint, options.angleDegrees, centre.x, centre.y,
            options.flipX, options.flipY, options.opaque, options.additive, texture.Handle().opaque);
        const PixelRect touched = Note(CALL_TEXTURE, destination);
        if (!touched.Empty() && Stretched(source.width, source.height, destination, options.angleDegrees,
                                          options.flipX || options.flipY)) {
            // This is the area from Note, already widened by its margin and cut to the clip and
            // the output.
            record->stretched.push_back(touched);
        }
    }
    if (!drawing) {
        return;
    }
    PrepareTexture(sdlTexture, texture.Handle().opaque, options.tint, options.opaque, options.additive);
    SDL_Rect source{};
    if (options.source) {
        // SDL takes a source in whole texels, so each value is rounded by itself: x = 15.6 with
        // width 8.2 reads 8 texels from 16.
        source = {static_cast<int>(std::lround(options.source->x)),
                  static_cast<int>(std::lround(options.source->y)),
                  static_cast<int>(std::lround(options.source->width)),
                  static_cast<int>(std::lround(options.source->height))};
    }
    const SDL_FRect destinationRect = ToSdl(destination);
    SDL_FPoint centre{};
    if (options.rotationCentre) {
        centre = {options.rotationCentre->x, options.rotationCentre->y};
    }
    // A null source means the whole texture, and a null centre turns the picture about the middle
    // of the destination.
    SDL_RenderCopyExF(state->renderer, sdlTexture, options.source ? &source : nullptr, &destinationRect,
                      options.angleDegrees, options.rotationCentre ? &centre : nullptr,
                      ToSdlFlip(options.flipX, options.flipY));
}

void Renderer::DrawTextureCopies(const Texture& texture, std::span<const TextureCopy> copies, Color tint) {
    SDL_Texture* sdlTexture = texture.Handle().Get();
    if (sdlTexture == nullptr || copies.empty() || tint.a <= 0.0f) {
        return;
    }
    if (record != nullptr) {
        for (const TextureCopy& copy : copies) {
            // The drawing loop below skips the same pieces, so the record holds just what would be
            // drawn.
            if (copy.destination.Empty()) {
                continue;
            }
            Mix(*record, sdlTexture, tint, copy.sourceX, copy.sourceY, copy.sourceWidth, copy.sourceHeight,
                copy.angleDegrees, copy.flipX, copy.flipY, texture.Handle().opaque);
            const PixelRect touched = Note(CALL_TEXTURE, copy.destination);
            if (!touched.Empty() &&
                Stretched(static_cast<float>(copy.sourceWidth), static_cast<float>(copy.sourceHeight),
                          copy.destination, copy.angleDegrees, copy.flipX || copy.flipY)) {
                record->stretched.push_back(touched);
            }
        }
    }
    if (!drawing) {
        return;
    }
    // With opaque passed as false, only the texture's own opaque flag can choose the unblended
    // copy here.
    PrepareTexture(sdlTexture, texture.Handle().opaque, tint, false, false);
    for (const TextureCopy& copy : copies) {
        if (copy.destination.Empty()) {
            continue;
        }
        const SDL_Rect source{copy.sourceX, copy.sourceY, copy.sourceWidth, copy.sourceHeight};
        const SDL_FRect destinationRect = ToSdl(copy.destination);
        // A piece neither mirrored nor turned takes the plain copy, which skips the staging surface
        // the software renderer turns pictures in; both land on the same pixels.
        if (copy.angleDegrees == 0.0f && !copy.flipX && !copy.flipY) {
            SDL_RenderCopyF(state->renderer, sdlTexture, &source, &destinationRect);
            continue;
        }
        SDL_RenderCopyExF(state->renderer, sdlTexture, &source, &destinationRect, copy.angleDegrees, nullptr,
                          ToSdlFlip(copy.flipX, copy.flipY));
    }
}

namespace {
// Left and right insets of a rounded rectangle's row at height yc.
void RowInsets(const PixelRect& rect, const float r[4], float yc, float& left, float& right) {
    // The distance from the side to the corner circle at height yc, by Pythagoras. With radius 5
    // and the top at 0, yc = 0.5 is 4.5 above the centre, so the inset is 5 - sqrt(25 - 20.25),
    // about 2.8.
    auto inset = [&](float radius, bool topCorner) {
        if (radius < 0.5f) {
            return 0.0f;
        }
        const float centreY = topCorner ? rect.y + radius : rect.Bottom() - radius;
        const float dy = topCorner ? centreY - yc : yc - centreY;
        // The row lies beyond the circle's centre, where the side is straight.
        if (dy <= 0.0f) {
            return 0.0f;
        }
        // The inner max keeps a row just outside the circle from giving the square root of a
        // negative number.
        return radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
    };
    // Radii run clockwise from the top-left, so the left side uses 0 and 3 and the right side 1
    // and 2. The larger inset wins if a row meets both corners.
    left = std::max(inset(r[0], true), inset(r[3], false));
    right = std::max(inset(r[1], true), inset(r[2], false));
}
}  // namespace

void Renderer::DrawRoundedBorder(const PixelRect& rect, const float radii[4], const float widths[4],
                                 const Color colors[4]) {
    if (rect.Empty()) {
        return;
    }
    // Negative widths count as zero, and the digest receives these clamped values.
    const float top = std::max(0.0f, widths[0]);
    const float right = std::max(0.0f, widths[1]);
    const float bottom = std::max(0.0f, widths[2]);
    const float left = std::max(0.0f, widths[3]);
    if (top + right + bottom + left <= 0.0f) {
        return;
    }
    if (record != nullptr) {
        Mix(*record, radii[0], radii[1], radii[2], radii[3], top, right, bottom, left, colors[0], colors[1],
            colors[2], colors[3]);
        Note(CALL_BORDER, rect);
    }
    if (!drawing) {
        return;
    }
    const float limit = std::min(rect.width, rect.height) / 2.0f;
    float outer[4];
    for (int i = 0; i < 4; ++i) {
        outer[i] = std::clamp(radii[i], 0.0f, limit);
    }
    // Corners: top-left, top-right, bottom-right, bottom-left; each inner radius loses the wider of
    // its two sides.
    const float inner[4] = {std::max(0.0f, outer[0] - std::max(top, left)),
                            std::max(0.0f, outer[1] - std::max(top, right)),
                            std::max(0.0f, outer[2] - std::max(bottom, right)),
                            std::max(0.0f, outer[3] - std::max(bottom, left))};
    // Borders wider than the rectangle leave this empty, possibly with a negative size; the rows
    // below then become all border.
    const PixelRect innerRect{rect.x + left, rect.y + top, rect.width - left - right,
                              rect.height - top - bottom};
    // One list of spans per side colour.
    std::vector<SDL_FRect> spans[4];
    // Rows lie on whole pixels and are trimmed to the rectangle. From y = 2.3 to 5.3 the rows are
    // 2 to 5, the first covering 2.3 to 3 and the last 5 to 5.3.
    const int firstRow = static_cast<int>(std::floor(rect.y));
    const int lastRow = static_cast<int>(std::ceil(rect.Bottom()));
    for (int row = firstRow; row < lastRow; ++row) {
        const float y0 = std::max(static_cast<float>(row), rect.y);
        const float y1 = std::min(static_cast<float>(row + 1), rect.Bottom());
        if (y1 <= y0) {
            continue;
        }
        const float yc = (y0 + y1) / 2.0f;
        float insetLeft = 0.0f;
        float insetRight = 0.0f;
        RowInsets(rect, outer, yc, insetLeft, insetRight);
        const float x0 = rect.x + insetLeft;
        const float x1 = rect.Right() - insetRight;
        if (x1 <= x0) {
            continue;
        }
        // Rows outside the opening go whole to the top or bottom colour, split at the middle of
        // the inner rectangle. With height 10, top 8 and bottom 4 from y = 0, that middle is 8 - 1
        // = 7: rows centred above 7 are top, the rest bottom.
        if (innerRect.Empty() || yc < innerRect.y || yc >= innerRect.Bottom()) {
            spans[yc < innerRect.y + innerRect.height / 2.0f ? 0 : 2].push_back({x0, y0, x1 - x0, y1 - y0});
            continue;
        }
        float innerLeft = 0.0f;
        float innerRight = 0.0f;
        RowInsets(innerRect, inner, yc, innerLeft, innerRight);
        // Limits the opening to the outer shape, so no span reaches past the rounded outline.
        const float i0 = std::max(x0, innerRect.x + innerLeft);
        const float i1 = std::min(x1, innerRect.Right() - innerRight);
        if (i0 > x0) {
            spans[3].push_back({x0, y0, i0 - x0, y1 - y0});
        }
        if (x1 > i1) {
            spans[1].push_back({i1, y0, x1 - i1, y1 - y0});
        }
    }
    // SDL has one draw colour at a time, so spans are grouped by side and filled with one call
    // each.
    for (int side = 0; side < 4; ++side) {
        if (!spans[side].empty() && colors[side].a > 0.0f) {
            SetColor(state->renderer, colors[side]);
            SDL_RenderFillRectsF(state->renderer, spans[side].data(), static_cast<int>(spans[side].size()));
        }
    }
}

void Renderer::FillRoundedRect(const PixelRect& rect, const float radii[4], Color color) {
    if (rect.Empty() || color.a <= 0.0f) {
        return;
    }
    const float limit = std::min(rect.width, rect.height) / 2.0f;
    float r[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        r[i] = std::clamp(radii[i], 0.0f, limit);
        // The same half-pixel threshold below which RowInsets treats a corner as square.
        any = any || r[i] >= 0.5f;
    }
    if (!any) {
        // Leaves before anything is recorded, since FillRect records the call itself and it would
        // otherwise count twice.
        FillRect(rect, color);
        return;
    }
    if (record != nullptr) {
        // Uses the limited radii: on a 20 x 10 rectangle, radii of 50 and of 5 both become 5 and
        // give the same digest.
        Mix(*record, color, r[0], r[1], r[2], r[3]);
        Note(CALL_ROUNDED, rect);
    }
    if (!drawing) {
        return;
    }
    // Scanlines: each row is inset at the left and right by the corner circles it crosses.
    SetColor(state->renderer, color);
    const int top = static_cast<int>(std::floor(rect.y));
    const int bottom = static_cast<int>(std::ceil(rect.Bottom()));
    std::vector<SDL_FRect> rows;
    // One span per row at most, as rows with no width left are dropped.
    rows.reserve(static_cast<std::size_t>(bottom - top));
    for (int row = top; row < bottom; ++row) {
        const float y0 = std::max(static_cast<float>(row), rect.y);
        const float y1 = std::min(static_cast<float>(row + 1), rect.Bottom());
        if (y1 <= y0) {
            continue;
        }
        const float yc = (y0 + y1) / 2.0f;
        float left = 0.0f;
        float right = 0.0f;
        RowInsets(rect, r, yc, left, right);
        const float width = rect.width - left - right;
        if (width > 0.0f) {
            rows.push_back({rect.x + left, y0, width, y1 - y0});
        }
    }
    SDL_RenderFillRectsF(state->renderer, rows.data(), static_cast<int>(rows.size()));
}

// Lays the text out even in a dry run, because the caller needs the width and each run's pixels
// are recorded by its own DrawTexture call.
float Renderer::DrawText(std::string_view text, float x, float y, float pixelSize, FontStyle style,
                         Color color) {
    if (text.empty()) {
        return 0.0f;
    }
    if (record != nullptr) {
        // The runs' textures come from a cache that may be emptied: the text itself goes in the digest.
        Fnv1a64 hash(record->digest);
        hash.Add(text);
        record->digest = hash.Value();
        Mix(*record, CALL_TEXT, x, y, pixelSize, style, color);
    }
    auto& library = Internal::FontLibrary::Get();
    const int size = Internal::FontLibrary::PixelSize(pixelSize);
    int primaryId = 0;
    // Called for the face's id, which starts the cache key.
    library.Primary(style, size, &primaryId);
    std::string key = std::to_string(primaryId) + ':';
    key += text;
    auto line = textCache->lines.find(key);
    if (line == textCache->lines.end()) {
        if (textCache->lines.size() >= TextCache::LIMIT) {
            // Must come before the new line is stored, as the iterator used for drawing points
            // into this map.
            textCache->lines.clear();
        }
        std::vector<TextCache::PlacedRun> placed;
        for (const Internal::TextRun& run : library.Runs(text, size, style)) {
            placed.push_back({textCache->RunTexture(run, state), run.scale, run.width, run.colour});
        }
        // The iterator now points at the new entry; key has been moved from and must not be read
        // again.
        line = textCache->lines.emplace(std::move(key), std::move(placed)).first;
    }
    float pen = x;
    for (const TextCache::PlacedRun& run : line->second) {
        if (run.texture) {
            const Texture& texture = *run.texture;
            DrawOptions options;
            // A white tint keeps a coloured run's own colours while the text's alpha still fades
            // it.
            options.tint = run.colour ? Color{1.0f, 1.0f, 1.0f, color.a} : color;
            const float height = static_cast<float>(texture.Height()) * run.scale;
            DrawTexture(texture, {pen, y, static_cast<float>(texture.Width()) * run.scale, height}, options);
        }
        // Moves on even when the run has no texture, so later runs keep their places.
        pen += run.width;
    }
    // The sum of the run widths: runs of 12 and 8 return 20 wherever the text starts, whether or
    // not pixels were drawn.
    return pen - x;
}

void Renderer::PushClip(const PixelRect& rect) {
    // Each entry is stored already intersected, so the top one is the whole clip and a pop needs
    // no recomputing. 0 to 100 followed by 50 to 150 leaves 50 to 100.
    clips.push_back(clips.empty() ? rect : clips.back().Intersect(rect));
    ApplyClip();
}

void Renderer::PopClip() {
    // A pop with nothing pushed leaves the stack empty and clipping off.
    if (!clips.empty()) {
        clips.pop_back();
    }
    ApplyClip();
}

void Renderer::ApplyClip() {
    if (clips.empty()) {
        SDL_RenderSetClipRect(state->renderer, nullptr);
        return;
    }
    const SDL_Rect rect = ClipPixels(clips.back());
    SDL_RenderSetClipRect(state->renderer, &rect);
}

void Renderer::SetTarget(RenderTarget* newTarget) {
    target = newTarget;
    ApplyTarget();
}

void Renderer::SetFrameTarget(const std::shared_ptr<Texture>& frame) {
    // Ownership is shared, so the frame texture lives while it is set. It takes effect at once
    // only if no offscreen target is active.
    frameTarget = frame;
    ApplyTarget();
}

void Renderer::ApplyTarget() {
    SDL_Texture* texture = nullptr;
    // An offscreen target comes before the frame texture, and with neither the texture stays null,
    // which SDL takes as the window. OutputSize must follow the same order.
    if (target != nullptr) {
        texture = target->GetTexture()->Handle().Get();
    } else if (frameTarget) {
        texture = frameTarget->Handle().Get();
    }
    if (SDL_SetRenderTarget(state->renderer, texture) != 0) {
        Console::Error(std::string("Cannot change the render target: ") + SDL_GetError());
    }
    // SDL does not carry the clip over to a new target, so the current one is set again.
    ApplyClip();
}

Vector2Int Renderer::OutputSize() const {
    if (target != nullptr) {
        return {target->Width(), target->Height()};
    }
    if (frameTarget) {
        return {frameTarget->Width(), frameTarget->Height()};
    }
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(state->renderer, &w, &h);
    return {w, h};
}

// Returns the pixels as the target holds them, or an empty image when the size is not positive or
// the read fails.
Platform::Image Renderer::ReadPixels() const {
    Platform::Image image;
    const Vector2Int size = OutputSize();
    if (size.x <= 0 || size.y <= 0) {
        return image;
    }
    image.width = size.x;
    image.height = size.y;
    // The cast comes first so the whole product is worked out in size_t rather than int.
    image.rgba.resize(static_cast<std::size_t>(size.x) * size.y * 4);
    // Reading honours neither clip nor viewport: read the whole target.
    SDL_RenderSetClipRect(state->renderer, nullptr);
    const SDL_Rect whole{0, 0, size.x, size.y};
    // The row pitch is width times 4 bytes with no padding, matching the buffer: 100 pixels make
    // 400 bytes a row.
    if (SDL_RenderReadPixels(state->renderer, &whole, Internal::RGBA_FORMAT, image.rgba.data(), size.x * 4) !=
        0) {
        Console::Error(std::string("Cannot read the rendered pixels: ") + SDL_GetError());
        image = {};
    }
    // Runs after a failed read too. The cast is needed because ApplyClip is not const, though it
    // changes only SDL's clip and no member.
    const_cast<Renderer*>(this)->ApplyClip();
    return image;
}

}  // namespace Engine::Render
