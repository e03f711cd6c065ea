/*
 * Sizes an element by its picture and draws the picture into the content box. The panel supplies
 * both the picture's size for layout and the texture for drawing; Place turns box, picture size
 * and scale mode into a target rectangle and a source rectangle. A new picture or scale mode asks
 * for a new layout, a new tint only for a repaint.
 */
#include "engine/ui/Image.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/Panel.h"

#include <algorithm>

namespace Engine::Ui {

Image::Image() {
    AddToClassList("unity-image");
}

void Image::SetImage(Background picture) {
    image = std::move(picture);
    MarkDirtyLayout();
}

void Image::SetTintColor(Color color) {
    tint = color;
    if (GetPanel() != nullptr) {
        GetPanel()->MarkRepaint();
    }
}

void Image::SetScaleMode(ScaleMode mode) {
    scaleMode = mode;
    MarkDirtyLayout();
}

Vector2 Image::MeasureContent(float, float) {
    Panel* owner = GetPanel();
    if (owner == nullptr || image.IsNone()) {
        return {};
    }
    return owner->PictureSize(image);
}

LayoutRect Image::Place(const LayoutRect& box, Vector2 pictureSize, ScaleMode mode,
                        Render::PixelRect& source) {
    source = {0.0f, 0.0f, pictureSize.x, pictureSize.y};
    // Empty sizes leave here too, before the divisions below could divide by zero.
    if (pictureSize.x <= 0.0f || pictureSize.y <= 0.0f || box.Empty() || mode == ScaleMode::StretchToFill) {
        return box;
    }
    const float pictureAspect = pictureSize.x / pictureSize.y;
    const float boxAspect = box.width / box.height;
    if (mode == ScaleMode::ScaleToFit) {
        if (pictureAspect > boxAspect) {
            // A 200x100 picture in a 100x100 box has aspect 2 against 1, so it becomes 100x50,
            // placed 25 below the top of the box.
            const float height = box.width / pictureAspect;
            return {box.x, box.y + (box.height - height) / 2.0f, box.width, height};
        }
        const float width = box.height * pictureAspect;
        return {box.x + (box.width - width) / 2.0f, box.y, width, box.height};
    }
    // Scale and crop: fill the box, cut the picture's overflow evenly on both sides.
    if (pictureAspect > boxAspect) {
        // The same 200x100 picture in a 100x100 box shows 100 of its 200 columns, starting at
        // column 50.
        const float shown = pictureSize.y * boxAspect;
        source = {(pictureSize.x - shown) / 2.0f, 0.0f, shown, pictureSize.y};
    } else {
        const float shown = pictureSize.x / boxAspect;
        source = {0.0f, (pictureSize.y - shown) / 2.0f, pictureSize.x, shown};
    }
    return box;
}

void Image::DrawContent(DrawContext& context) {
    if (image.IsNone()) {
        return;
    }
    auto texture = context.panel.TextureFor(image, context.renderer);
    if (!texture) {
        return;
    }
    Render::PixelRect source;
    const LayoutRect placed = Place(
        ContentBox(*this), {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
        scaleMode, source);
    Render::DrawOptions options;
    options.source = source;
    options.tint = context.Fade(tint);
    context.renderer.DrawTexture(*texture, context.ToPixels(placed), options);
}

}  // namespace Engine::Ui
