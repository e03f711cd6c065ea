#include "engine/ui/TextElement.h"

#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"

#include <algorithm>
#include <cmath>

namespace Engine::Ui {

namespace {
std::vector<std::string> Lines(const ComputedStyle& style, float scale, const std::string& text,
                               float availableWidth) {
    const float pixelSize = style.fontSize * scale;
    if (style.whiteSpace == WhiteSpace::Normal && !std::isnan(availableWidth)) {
        return Render::Fonts::WrapLines(text, pixelSize, style.unityFontStyleAndWeight,
                                        availableWidth * scale);
    }
    // No wrapping: lines end only at '\n'.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}
}  // namespace

TextElement::TextElement() {
    AddToClassList("unity-text-element");
    SetPickingMode(PickingMode::Position);
}

void TextElement::SetText(std::string newText) {
    if (text != newText) {
        text = std::move(newText);
        MarkDirtyLayout();
    }
}

Vector2 TextElement::MeasureText(const ComputedStyle& style, float scale, const std::string& text,
                                 float availableWidth) {
    scale = scale > 0.0f ? scale : 1.0f;
    const float pixelSize = style.fontSize * scale;
    const std::vector<std::string> lines = Lines(style, scale, text, availableWidth);
    float width = 0.0f;
    for (const std::string& line : lines) {
        width = std::max(width, Render::Fonts::MeasureWidth(line, pixelSize, style.unityFontStyleAndWeight));
    }
    const float lineHeight = Render::Fonts::LineHeight(pixelSize);
    // Whole pixels, rounded up, so that a measured text never wraps again when laid out at its width.
    return {std::ceil(width) / scale, lineHeight * static_cast<float>(lines.size()) / scale};
}

Vector2 TextElement::MeasureContent(float availableWidth, float) {
    const float scale = GetPanel() != nullptr ? GetPanel()->Scale() : 1.0f;
    return MeasureText(computed, scale, text, availableWidth);
}

void TextElement::DrawTextBlock(DrawContext& context, const ComputedStyle& style, const std::string& text,
                                Color color, const LayoutRect& box) {
    if (text.empty() || color.a <= 0.0f) {
        return;
    }
    const float scale = context.scale;
    const float pixelSize = style.fontSize * scale;
    const std::vector<std::string> lines = Lines(style, scale, text, box.width + 0.5f / scale);
    const float lineHeight = Render::Fonts::LineHeight(pixelSize);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const Render::PixelRect pixels = context.ToPixels(box);
    float y = pixels.y + (pixels.height - blockHeight) * Render::VerticalShare(style.unityTextAlign);
    const Color faded = context.Fade(color);
    for (const std::string& line : lines) {
        const float width = Render::Fonts::MeasureWidth(line, pixelSize, style.unityFontStyleAndWeight);
        const float x = pixels.x + (pixels.width - width) * Render::HorizontalShare(style.unityTextAlign);
        context.renderer.DrawText(line, std::round(x), std::round(y), pixelSize,
                                  style.unityFontStyleAndWeight, faded);
        y += lineHeight;
    }
}

void TextElement::DrawContent(DrawContext& context) {
    DrawTextBlock(context, computed, text, computed.color, ContentBox(*this));
}

Label::Label(std::string initialText) {
    AddToClassList("unity-label");
    SetText(std::move(initialText));
}

Button::Button(std::string initialText) {
    AddToClassList("unity-button");
    SetFocusable(true);
    SetText(std::move(initialText));
}

void Button::HandleEventBubbleUp(EventBase& event) {
    if (!EnabledInHierarchy()) {
        return;
    }
    if (dynamic_cast<ClickEvent*>(&event) != nullptr) {
        clicked.Invoke();
        return;
    }
    if (auto* key = dynamic_cast<KeyDownEvent*>(&event); key != nullptr && event.target == this) {
        if (key->keyCode == Render::Key::Return || key->keyCode == Render::Key::KeypadEnter ||
            key->keyCode == Render::Key::Space) {
            clicked.Invoke();
            key->StopPropagation();
        }
    }
}

}  // namespace Engine::Ui
