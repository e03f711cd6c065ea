#include "engine/ui/Panel.h"

#include "engine/core/Console.h"
#include "engine/platform/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiResources.h"

#include <algorithm>
#include <exception>

namespace Engine::Ui {

void Panel::Render(Render::Renderer& renderer) {
    const Vector2Int output = renderer.OutputSize();
    const bool changed = repaint || styleDirty || layoutDirty;
    repaint = false;
    // A clip would leave part of the cache undrawn: such frames are drawn as they come.
    const bool cacheUsable = !renderer.HasClip() && output.x > 0 && output.y > 0;
    if (cacheUsable && !changed && cacheFresh && cacheRenderer == &renderer && cache &&
        cache->GetTexture()->IsValid() && cache->Width() == output.x && cache->Height() == output.y) {
        DrawCache(renderer);
        return;
    }
    cacheFresh = false;
    if (cacheUsable && cacheable) {
        try {
            if (!cache || cacheRenderer != &renderer || !cache->GetTexture()->IsValid() ||
                cache->Width() != output.x || cache->Height() != output.y) {
                cache = std::make_unique<Render::RenderTarget>(renderer, output.x, output.y);
                cacheRenderer = &renderer;
            }
        } catch (const std::exception&) {
            cache.reset();  // too large or not supported: draw directly
        }
        if (cache) {
            Render::RenderTarget* const previous = renderer.Target();
            renderer.SetTarget(cache.get());
            DrawTree(renderer, output);
            renderer.SetTarget(previous);
            if (cacheable) {
                cacheFresh = true;
                DrawCache(renderer);
                return;
            }
            // No longer covers its output: what is under it must show, so it is drawn again directly.
        }
    }
    DrawTree(renderer, output);
}

void Panel::DrawTree(Render::Renderer& renderer, Vector2Int output) {
    drawOutput = output;
    drawClips = 0;
    drawCovers = false;
    drawLive = dynamic_cast<TextField*>(FocusedElement()) != nullptr;  // the caret follows keys
    DrawContext context{renderer, *this, scale, 1.0f};
    DrawElement(*root, context);
    cacheable = drawCovers && !drawLive;
}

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
    DrawContext context = parentContext;
    context.opacity *= std::clamp(style.opacity, 0.0f, 1.0f);
    if (context.opacity <= 0.0f) {
        return;
    }
    const Render::PixelRect rect = context.ToPixels(element.worldBound);
    if (style.visibility == Visibility::Visible) {
        const float radii[4] = {style.borderTopLeftRadius * scale, style.borderTopRightRadius * scale,
                                style.borderBottomRightRadius * scale, style.borderBottomLeftRadius * scale};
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
        element.DrawContent(context);
    }
    if (element.HierarchyChildren().empty()) {
        return;
    }
    const bool clips = style.overflow == Overflow::Hidden || element.ScrollsVertically();
    if (clips) {
        const LayoutRect& world = element.worldBound;
        ++drawClips;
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
    images.emplace(background.path, image);
    return image;
}

std::shared_ptr<Render::Texture> Panel::TextureFor(const Background& background, Render::Renderer& renderer) {
    if (background.texture) {
        drawLive = true;  // its owner may draw into it every frame
        return background.texture;
    }
    if (background.image) {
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
    if (found != pathTextures.end() && (!found->second || found->second->IsValid())) {
        return found->second;
    }
    const auto image = ImageFor(background);
    auto texture = image && !image->Empty() ? Render::Texture::FromImage(renderer, *image) : nullptr;
    pathTextures[background.path] = texture;
    return texture;
}

Vector2 Panel::PictureSize(const Background& background) {
    if (background.texture) {
        return {static_cast<float>(background.texture->Width()),
                static_cast<float>(background.texture->Height())};
    }
    const auto image = ImageFor(background);
    return image ? Vector2{static_cast<float>(image->width), static_cast<float>(image->height)} : Vector2{};
}

}  // namespace Engine::Ui
