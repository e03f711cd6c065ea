/*
 * Paints a panel's element tree, keeping the finished picture in a render target so that unchanged
 * frames only copy it. Render picks one of three paths: show the kept picture, repaint the regions
 * that differ, or redraw the tree. To find the differences, DrawTree leaves one PaintRecord per
 * element it reaches, in drawing order; Changes compares two such lists and RepaintRegion repeats
 * the walk under a clip. The draw fields hold the state of the walk in progress and are shared by
 * DrawTree, RepaintRegion, DrawElement and TextureFor, so walks must not nest.
 */
#include "engine/ui/Panel.h"

#include "engine/core/Console.h"
#include "engine/platform/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/UiResources.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace Engine::Ui {

void Panel::Render(Render::Renderer& renderer) {
    const Vector2Int output = renderer.OutputSize();
    const StyleSheet* theme = settings != nullptr ? settings->themeStyleSheet.get() : nullptr;
    // Live records count as a change: the content of a texture owned by someone else can differ
    // without any flag being raised here.
    const bool changed = repaint || styleDirty || layoutDirty || recordsLive;
    // Cleared before drawing, so a repaint requested while the tree is drawn survives to the next
    // frame.
    repaint = false;
    // A clip would leave part of the cache undrawn: such frames are drawn as they come.
    const bool cacheUsable = !renderer.HasClip() && output.x > 0 && output.y > 0;
    // Share of the output that was drawn anew: 1 for a full walk, 0 for a plain copy of the cache,
    // the dirty area divided by the output area in between.
    repaintShare = 1.0f;
    if (!cacheUsable) {
        // The repaint request is already consumed, so the cache may now be behind the tree. Left
        // marked fresh, it could show an outdated picture on the next quiet frame.
        cacheFresh = false;
        DrawTree(renderer, output, nullptr, true);
        return;
    }
    const bool cacheFits = cache && cacheRenderer == &renderer && cache->GetTexture()->IsValid() &&
                           cache->Width() == output.x && cache->Height() == output.y;
    if (cacheFresh && cacheFits && !changed) {
        repaintShare = 0.0f;
        DrawCache(renderer);
        return;
    }
    // Old records can only be compared with new ones when both were made with the same scale and
    // theme. Otherwise the whole tree is redrawn below.
    if (cacheFresh && cacheFits && !fullRepaint && cacheScale == scale && cacheTheme == theme) {
        // A walk without pixels: it collects what each element would draw, to be compared with the
        // records of the cached picture.
        std::vector<PaintRecord> now;
        DrawTree(renderer, output, &now, false);
        std::optional<DirtyRegion> dirty;
        // The walk just made has decided cacheable again. A tree that no longer covers its output
        // cannot be patched.
        if (cacheable) {
            dirty = Changes(now);
        }
        if (dirty) {
            // Taken from all records, not just changed ones, because a dirty region may also cut
            // through the stretched drawing of an unchanged element.
            std::vector<Render::PixelRect> stretched;
            for (const PaintRecord& record : now) {
                stretched.insert(stretched.end(), record.drawn.stretched.begin(),
                                 record.drawn.stretched.end());
            }
            dirty->HoldWhole(stretched);
        }
        const float outputArea = static_cast<float>(output.x) * static_cast<float>(output.y);
        // Past this share a full redraw is chosen instead. For an output of 1000 by 500 and a
        // dirty area of 50000, the share is 0.1.
        if (dirty && dirty->Area() <= MAX_PARTIAL_SHARE * outputArea) {
            repaintShare = dirty->Area() / outputArea;
            // Must come before RepaintRegion: DrawElement looks up its skip decisions in
            // paintRecords by position in the walk, so these have to describe the current tree.
            paintRecords = std::move(now);
            recordsLive = std::any_of(paintRecords.begin(), paintRecords.end(),
                                      [](const PaintRecord& record) { return record.live; });
            // A flag may have been raised without any visible difference. Then the cache is shown
            // as it stands.
            if (!dirty->Empty()) {
                Render::RenderTarget* const previous = renderer.Target();
                renderer.SetTarget(cache.get());
                for (const Render::PixelRect& region : dirty->Rects()) {
                    RepaintRegion(renderer, region);
                }
                // The caller's target has to be back before DrawCache, which would otherwise draw
                // the cache's texture into the cache itself.
                renderer.SetTarget(previous);
            }
            DrawCache(renderer);
            return;
        }
    }
    // Stays false until the walk has completed, so an exception on the way cannot leave a half
    // drawn cache marked as fresh.
    cacheFresh = false;
    if (cacheable) {
        try {
            if (!cacheFits) {
                cache = std::make_unique<Render::RenderTarget>(renderer, output.x, output.y);
                cacheRenderer = &renderer;
            }
        } catch (const std::exception&) {
            // Without the reset, an older target of the wrong size or renderer would still be
            // there and be drawn into below.
            cache.reset();  // too large or not supported: draw directly
        }
        if (cache) {
            Render::RenderTarget* const previous = renderer.Target();
            renderer.SetTarget(cache.get());
            DrawTree(renderer, output, &paintRecords, true);
            renderer.SetTarget(previous);
            // Asked a second time because DrawTree has just updated it from what was really drawn.
            if (cacheable) {
                cacheFresh = true;
                fullRepaint = false;
                cacheScale = scale;
                cacheTheme = theme;
                recordsLive = std::any_of(paintRecords.begin(), paintRecords.end(),
                                          [](const PaintRecord& record) { return record.live; });
                DrawCache(renderer);
                return;
            }
            // No longer covers its output: what is under it must show, so it is drawn again directly.
        }
    }
    // Reached when the tree cannot be cached or no target could be made. This walk updates
    // cacheable too, so a tree that covers its output again gets a cache on the next frame.
    DrawTree(renderer, output, nullptr, true);
}

// Walks the tree once from the root. With records given, the list is emptied and filled in drawing
// order; pixels is handed to the renderer along with each record. With null nothing is recorded.
void Panel::DrawTree(Render::Renderer& renderer, Vector2Int output, std::vector<PaintRecord>* records,
                     bool pixels) {
    drawOutput = output;
    drawClips = 0;
    drawCovers = false;
    drawRecords = records;
    drawPixels = pixels;
    drawRegion = nullptr;
    drawIndex = 0;
    if (records != nullptr) {
        records->clear();
    }
    // The renderer must not keep a record that ends with this call, whatever happens in it.
    struct StopRecording {
        Render::Renderer& renderer;
        ~StopRecording() { renderer.Record(nullptr); }
    } stop{renderer};
    DrawContext context{renderer, *this, scale, 1.0f};
    DrawElement(*root, context);
    drawRecords = nullptr;
    drawPixels = true;
    // Caching depends on an opaque fill over the whole output, because DrawCache copies the
    // picture without blending and would hide whatever lies under a gap.
    cacheable = drawCovers;
}

// Repaints one rectangle of the cache, which must be the current target, with paintRecords already
// describing the current tree. The region is not erased first: the opaque fill that made the tree
// cacheable paints over the old pixels, and the clip protects everything outside.
void Panel::RepaintRegion(Render::Renderer& renderer, const Render::PixelRect& region) {
    drawOutput = renderer.OutputSize();
    drawClips = 0;
    drawRecords = nullptr;
    drawPixels = true;
    drawRegion = &region;
    drawIndex = 0;
    renderer.PushClip(region);
    DrawContext context{renderer, *this, scale, 1.0f};
    DrawElement(*root, context);
    renderer.PopClip();
    drawRegion = nullptr;
}

// Returns the areas where the new records differ from paintRecords, or nothing when the drawing
// order changed and a full redraw is needed. Element pointers serve only as keys and are not
// followed, so records of destroyed elements can still be compared.
std::optional<DirtyRegion> Panel::Changes(const std::vector<PaintRecord>& now) const {
    std::unordered_map<const VisualElement*, std::size_t> before;
    before.reserve(paintRecords.size());
    for (std::size_t i = 0; i < paintRecords.size(); ++i) {
        before.emplace(paintRecords[i].element, i);
    }
    std::vector<bool> kept(paintRecords.size(), false);
    DirtyRegion dirty;
    std::size_t lastBefore = 0;
    bool ordered = false;
    for (const PaintRecord& record : now) {
        const auto found = before.find(record.element);
        if (found == before.end()) {
            dirty.Add(record.drawn.bounds);
            continue;
        }
        const PaintRecord& old = paintRecords[found->second];
        kept[found->second] = true;
        // Elements that drew nothing in either frame cannot overlap anything, so their order is
        // ignored. For the others, old positions must rise: with A, B, C before and A, C, B now, C
        // sets lastBefore to 2 and B at 1 ends the comparison.
        if (!old.drawn.bounds.Empty() || !record.drawn.bounds.Empty()) {
            // Two elements that swapped places change what is drawn over what wherever they overlap.
            if (ordered && found->second < lastBefore) {
                return std::nullopt;
            }
            lastBefore = found->second;
            ordered = true;
        }
        if (record.live || old.live || record.drawn.digest != old.drawn.digest ||
            !(record.drawn.bounds == old.drawn.bounds)) {
            // Both places are needed: the old one to remove the former picture, the new one to
            // show the current one.
            dirty.Add(old.drawn.bounds);
            dirty.Add(record.drawn.bounds);
        }
    }
    // Elements that are gone leave a hole where they were last drawn, and what lay beneath has to
    // be painted there.
    for (std::size_t i = 0; i < paintRecords.size(); ++i) {
        if (!kept[i]) {
            dirty.Add(paintRecords[i].drawn.bounds);
        }
    }
    return dirty;
}

// Draws the cache at its own pixel size from the top left corner. The cache must exist; Render
// calls this only after checking or filling it.
void Panel::DrawCache(Render::Renderer& renderer) {
    Render::DrawOptions options;
    options.opaque = true;  // the cache was drawn over an opaque backdrop that covers it all
    renderer.DrawTexture(
        *cache->GetTexture(),
        {0.0f, 0.0f, static_cast<float>(cache->Width()), static_cast<float>(cache->Height())}, options);
}

void Panel::DrawElement(VisualElement& element, DrawContext& parentContext) {
    const ComputedStyle& style = element.computed;
    if (style.display == DisplayStyle::None) {
        return;
    }
    // A copy, so the opacity applied here reaches the children but not the siblings.
    DrawContext context = parentContext;
    context.opacity *= std::clamp(style.opacity, 0.0f, 1.0f);
    if (context.opacity <= 0.0f) {
        return;
    }
    // Counted after the early returns, so the number equals the element's position in the record
    // list. Both kinds of walk must count alike for the lookup below to match.
    const std::size_t index = drawIndex++;
    // Invisible elements are skipped themselves, but their children are still visited and may be
    // visible.
    bool drawSelf = style.visibility == Visibility::Visible;
    if (drawRegion != nullptr && index < paintRecords.size() && paintRecords[index].element == &element) {
        // Repainting a region: what drew nothing there is left alone.
        const PaintRecord& known = paintRecords[index];
        if (!known.subtree.Overlaps(*drawRegion)) {
            // Jumps over the numbers of the skipped descendants. An element at 3 with end 7 passes
            // 7 on to its next sibling.
            drawIndex = known.end;
            return;
        }
        // The subtree can reach into the region through a child alone. Then the element's own
        // drawing is left out.
        drawSelf = drawSelf && known.drawn.bounds.Overlaps(*drawRegion);
    }
    if (drawRecords != nullptr) {
        // Added even when the element draws nothing itself, because list positions must stay equal
        // to the walk's numbers.
        drawRecords->push_back({&element, {}, {}, 0, false});
        drawLive = false;
        context.renderer.Record(&drawRecords->back().drawn, drawPixels);
    }
    const Render::PixelRect rect = context.ToPixels(element.worldBound);
    if (drawSelf) {
        const float radii[4] = {style.borderTopLeftRadius * scale, style.borderTopRightRadius * scale,
                                style.borderBottomRightRadius * scale, style.borderBottomLeftRadius * scale};
        // The fill also decides whether the tree can be cached. Only an opaque one outside any
        // clip, with radii under half a pixel and reaching all four edges, raises drawCovers,
        // which then stays up for the walk. On an 800 by 600 output, a fill starting at y 1 does
        // not count.
        if (style.backgroundColor.a > 0.0f) {
            context.renderer.FillRoundedRect(rect, radii, context.Fade(style.backgroundColor));
            // An opaque square fill over the whole output hides everything drawn before it.
            drawCovers =
                drawCovers ||
                (drawClips == 0 && context.opacity >= 1.0f && style.backgroundColor.a >= 1.0f &&
                 radii[0] < 0.5f && radii[1] < 0.5f && radii[2] < 0.5f && radii[3] < 0.5f && rect.x <= 0.0f &&
                 rect.y <= 0.0f && rect.Right() >= static_cast<float>(drawOutput.x) &&
                 rect.Bottom() >= static_cast<float>(drawOutput.y));
        }
        if (!style.backgroundImage.IsNone()) {
            if (auto texture = TextureFor(style.backgroundImage, context.renderer)) {
                Render::PixelRect source;
                // Placement works in layout units, so its result still goes through ToPixels,
                // while source is passed on as it is.
                const LayoutRect placed = Image::Place(
                    element.worldBound,
                    {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
                    style.unityBackgroundScaleMode, source);
                Render::DrawOptions options;
                options.source = source;
                options.tint = context.Fade(style.unityBackgroundImageTintColor);
                context.renderer.DrawTexture(*texture, context.ToPixels(placed), options);
            }
        }
        const float widths[4] = {style.borderTopWidth * scale, style.borderRightWidth * scale,
                                 style.borderBottomWidth * scale, style.borderLeftWidth * scale};
        if (widths[0] > 0.0f || widths[1] > 0.0f || widths[2] > 0.0f || widths[3] > 0.0f) {
            const Color colors[4] = {context.Fade(style.borderTopColor), context.Fade(style.borderRightColor),
                                     context.Fade(style.borderBottomColor),
                                     context.Fade(style.borderLeftColor)};
            context.renderer.DrawRoundedBorder(rect, radii, widths, colors);
        }
        // Drawn after background and border so it lies over them, and before recording stops so it
        // belongs to this element's record.
        element.DrawContent(context);
    }
    if (drawRecords != nullptr) {
        // Recording ends before the children are visited: their push_back may move the vector's
        // storage, and the renderer would be left with a dangling pointer.
        context.renderer.Record(nullptr);
        (*drawRecords)[index].live = drawLive;
    }
    if (!element.HierarchyChildren().empty()) {
        const bool clips = style.overflow == Overflow::Hidden || element.ScrollsVertically();
        if (clips) {
            const LayoutRect& world = element.worldBound;
            // Fills drawn under a clip cannot count as covering the output, which DrawElement
            // tells by this counter.
            ++drawClips;
            // Children are clipped to the area inside the borders: a width of 200 with borders of
            // 5 on both sides leaves 190.
            context.renderer.PushClip(
                context.ToPixels({world.x + style.borderLeftWidth, world.y + style.borderTopWidth,
                                  world.width - style.borderLeftWidth - style.borderRightWidth,
                                  world.height - style.borderTopWidth - style.borderBottomWidth}));
        }
        // Over a copy: drawing never changes the tree, but a copy keeps that a non-issue.
        const std::vector<std::shared_ptr<VisualElement>> children = element.HierarchyChildren();
        for (const auto& child : children) {
            DrawElement(*child, context);
        }
        if (clips) {
            context.renderer.PopClip();
            --drawClips;
        }
    }
    if (drawRecords != nullptr) {
        // Looked up by index only now, since the children may have moved the vector's storage.
        PaintRecord& record = (*drawRecords)[index];
        record.end = drawRecords->size();
        record.subtree = record.drawn.bounds;
        // Steps from child to child through their end values, as each child's subtree already
        // includes its descendants. With index 3 and children at 4 (end 6) and 6 (end 7), it
        // visits 4 and 6.
        for (std::size_t child = index + 1; child < record.end; child = (*drawRecords)[child].end) {
            record.subtree = record.subtree.Union((*drawRecords)[child].subtree);
        }
    }
}

// A picture given directly wins over a path. Null means there is none.
std::shared_ptr<const Platform::Image> Panel::ImageFor(const Background& background) {
    if (background.image) {
        return background.image;
    }
    if (background.path.empty()) {
        return nullptr;
    }
    const auto found = images.find(background.path);
    if (found != images.end()) {
        return found->second;
    }
    auto image = UiResources::LoadImage(background.path);
    if (!image) {
        Console::Warning("UI picture not found: " + background.path);
    }
    // Failed loads are stored as null too, so a missing file is searched for and reported once,
    // not on every frame.
    images.emplace(background.path, image);
    return image;
}

std::shared_ptr<Render::Texture> Panel::TextureFor(const Background& background, Render::Renderer& renderer) {
    if (background.texture) {
        drawLive = true;  // its owner may draw into it every frame
        return background.texture;
    }
    if (background.image) {
        // The key is a bare address, so the entry also holds the image itself. That keeps the
        // address from being reused by another image while its texture is stored here.
        auto& entry = textures[background.image.get()];
        if (!entry.second || !entry.second->IsValid()) {
            entry.first = background.image;
            entry.second =
                background.image->Empty() ? nullptr : Render::Texture::FromImage(renderer, *background.image);
        }
        return entry.second;
    }
    if (background.path.empty()) {
        return nullptr;
    }
    const auto found = pathTextures.find(background.path);
    // A stored null is a valid answer for a path without a usable picture. A texture that is no
    // longer valid is built again.
    if (found != pathTextures.end() && (!found->second || found->second->IsValid())) {
        return found->second;
    }
    const auto image = ImageFor(background);
    auto texture = image && !image->Empty() ? Render::Texture::FromImage(renderer, *image) : nullptr;
    // Assigned rather than emplaced, because an invalid texture may still occupy the entry and has
    // to be replaced.
    pathTextures[background.path] = texture;
    return texture;
}

// Gives the size in picture pixels without needing a renderer, so a path is only loaded as an
// image here, not turned into a texture.
Vector2 Panel::PictureSize(const Background& background) {
    if (background.texture) {
        return {static_cast<float>(background.texture->Width()),
                static_cast<float>(background.texture->Height())};
    }
    const auto image = ImageFor(background);
    return image ? Vector2{static_cast<float>(image->width), static_cast<float>(image->height)} : Vector2{};
}

}  // namespace Engine::Ui
