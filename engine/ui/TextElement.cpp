/*
 * Splits text into lines, measures them and draws them, and builds labels and buttons on top.
 * Boxes and results are in panel units while fonts work in pixels, so sizes are multiplied by the
 * scale on the way in and divided by it on the way out. The static functions split the text afresh
 * for any style; an element's own measuring and drawing go through Wrap, which keeps recent
 * results. Those results depend on the text, so SetText has to drop them.
 */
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
// availableWidth is in panel units, and NaN means unbounded, which turns wrapping off even for
// WhiteSpace::Normal.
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
        // The rest after the last '\n' is a line even when empty: "a\n" gives "a" and "", and an
        // empty text gives one empty line.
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
    // Setting the same text again keeps the wrapped lines and asks for no new layout.
    if (text != newText) {
        text = std::move(newText);
        // The entries do not record which text they were made from, so none may outlive it.
        wrapped.clear();
        MarkDirtyLayout();
    }
}

bool TextElement::Wrapped::Fits(float width, float atScale, const ComputedStyle& style) const {
    // NaN never equals itself, so without this test an unbounded wrapping would never be found
    // again.
    const bool sameWidth = std::isnan(width) ? std::isnan(availableWidth) : width == availableWidth;
    return sameWidth && scale == atScale && fontSize == style.fontSize &&
           fontStyle == style.unityFontStyleAndWeight && whiteSpace == style.whiteSpace;
}

// The reference points into the vector: it holds until the next call of Wrap or SetText.
const TextElement::Wrapped& TextElement::Wrap(float availableWidth, float scale) {
    for (const Wrapped& known : wrapped) {
        if (known.Fits(availableWidth, scale, computed)) {
            return known;
        }
    }
    constexpr std::size_t KEPT = 4;
    // The entry added first goes first, even if it was used recently.
    if (wrapped.size() >= KEPT) {
        wrapped.erase(wrapped.begin());
    }
    Wrapped entry;
    entry.availableWidth = availableWidth;
    entry.scale = scale;
    entry.fontSize = computed.fontSize;
    entry.fontStyle = computed.unityFontStyleAndWeight;
    entry.whiteSpace = computed.whiteSpace;
    entry.lines = Lines(computed, scale, text, availableWidth);
    for (const std::string& line : entry.lines) {
        // Keeps widths parallel to lines, as DrawLines reads both with the same index.
        entry.widths.push_back(Render::Fonts::MeasureWidth(line, computed.fontSize * scale, entry.fontStyle));
    }
    wrapped.push_back(std::move(entry));
    return wrapped.back();
}

Vector2 TextElement::MeasureText(const ComputedStyle& style, float scale, const std::string& text,
                                 float availableWidth) {
    // Keeps the divisions below from dividing by zero.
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
    // Without a panel, one unit counts as one pixel.
    float scale = GetPanel() != nullptr ? GetPanel()->Scale() : 1.0f;
    scale = scale > 0.0f ? scale : 1.0f;
    const Wrapped& lines = Wrap(availableWidth, scale);
    float width = 0.0f;
    for (const float lineWidth : lines.widths) {
        width = std::max(width, lineWidth);
    }
    const float lineHeight = Render::Fonts::LineHeight(computed.fontSize * scale);
    // As MeasureText: whole pixels, rounded up.
    return {std::ceil(width) / scale, lineHeight * static_cast<float>(lines.lines.size()) / scale};
}

void TextElement::DrawTextBlock(DrawContext& context, const ComputedStyle& style, const std::string& text,
                                Color color, const LayoutRect& box) {
    if (text.empty() || color.a <= 0.0f) {
        return;
    }
    const float scale = context.scale;
    // Half a pixel of slack, so that rounding in the layout cannot break a line that was measured
    // to fit. A line of 100.3 pixels at scale 2 measures 101 / 2 = 50.5 units; here 50.5 + 0.25
    // units allow 101.5 pixels.
    const std::vector<std::string> lines = Lines(style, scale, text, box.width + 0.5f / scale);
    std::vector<float> widths;
    for (const std::string& line : lines) {
        widths.push_back(
            Render::Fonts::MeasureWidth(line, style.fontSize * scale, style.unityFontStyleAndWeight));
    }
    DrawLines(context, style, lines, widths, color, box);
}

// widths needs an entry for each line.
void TextElement::DrawLines(DrawContext& context, const ComputedStyle& style,
                            const std::vector<std::string>& lines, const std::vector<float>& widths,
                            Color color, const LayoutRect& box) {
    if (color.a <= 0.0f) {
        return;
    }
    const float pixelSize = style.fontSize * context.scale;
    const float lineHeight = Render::Fonts::LineHeight(pixelSize);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const Render::PixelRect pixels = context.ToPixels(box);
    // The share divides the free space: with 40 pixels of height, a block of 20 and a share of
    // 0.5, the text starts 10 pixels down. A block taller than the box makes the free space
    // negative, so it can start above the box.
    float y = pixels.y + (pixels.height - blockHeight) * Render::VerticalShare(style.unityTextAlign);
    const Color faded = context.Fade(color);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const float x = pixels.x + (pixels.width - widths[i]) * Render::HorizontalShare(style.unityTextAlign);
        // Rounding happens only here, while y keeps its fraction, so errors do not add up over
        // many lines.
        context.renderer.DrawText(line, std::round(x), std::round(y), pixelSize,
                                  style.unityFontStyleAndWeight, faded);
        y += lineHeight;
    }
}

void TextElement::DrawContent(DrawContext& context) {
    if (text.empty() || computed.color.a <= 0.0f) {
        return;
    }
    const LayoutRect box = ContentBox(*this);
    const float scale = context.scale > 0.0f ? context.scale : 1.0f;
    // The same half pixel of slack as in DrawTextBlock.
    const Wrapped& lines = Wrap(box.width + 0.5f / scale, scale);
    DrawLines(context, computed, lines.lines, lines.widths, computed.color, box);
}

Label::Label(std::string initialText) {
    AddToClassList("unity-label");
    SetText(std::move(initialText));
}

Button::Button(std::string initialText) {
    AddToClassList("unity-button");
    // Key presses count only when the button itself is their target, so it must be able to take
    // the focus.
    SetFocusable(true);
    SetText(std::move(initialText));
}

void Button::HandleEventBubbleUp(EventBase& event) {
    if (!EnabledInHierarchy()) {
        return;
    }
    // The target is not checked, so a click that bubbles up from a child also presses the button.
    if (dynamic_cast<ClickEvent*>(&event) != nullptr) {
        clicked.Invoke();
        return;
    }
    if (auto* key = dynamic_cast<KeyDownEvent*>(&event); key != nullptr && event.target == this) {
        if (key->keyCode == Render::Key::Return || key->keyCode == Render::Key::KeypadEnter ||
            key->keyCode == Render::Key::Space) {
            clicked.Invoke();
            // Keeps ancestors from acting on the same key press.
            key->StopPropagation();
        }
    }
}

}  // namespace Engine::Ui
