#pragma once
#include "engine/ui/VisualElement.h"

#include <string>
#include <vector>

namespace Engine::Ui {

// An element that shows a text in its style's font, size, colour and alignment, wrapping at its width
// when white-space is normal. The base of Label and Button.
class TextElement : public VisualElement {
public:
    TextElement();
    std::string_view TypeName() const override { return "TextElement"; }

    const std::string& Text() const { return text; }
    void SetText(std::string newText);

    bool HasContentSize() const override { return true; }
    Vector2 MeasureContent(float availableWidth, float availableHeight) override;
    void DrawContent(DrawContext& context) override;

    // Text metrics in panel units for an element's style at a panel scale (pixels per unit).
    static Vector2 MeasureText(const ComputedStyle& style, float scale, const std::string& text,
                               float availableWidth);
    // Draws text inside box (panel units), aligned by the style, clipped to nothing (the caller clips).
    static void DrawTextBlock(DrawContext& context, const ComputedStyle& style, const std::string& text,
                              Color color, const LayoutRect& box);
    // The same for a text already split into lines of these widths (pixels).
    static void DrawLines(DrawContext& context, const ComputedStyle& style,
                          const std::vector<std::string>& lines, const std::vector<float>& widths,
                          Color color, const LayoutRect& box);

private:
    // Lines of a text as wrapped for a style at a scale within a width (panel units, NaN: unbounded).
    struct Wrapped {
        float availableWidth = 0.0f;
        float scale = 1.0f;
        float fontSize = 0.0f;
        FontStyle fontStyle = FontStyle::Normal;
        WhiteSpace whiteSpace = WhiteSpace::NoWrap;
        std::vector<std::string> lines;
        std::vector<float> widths;  // of each line, in pixels
        bool Fits(float width, float atScale, const ComputedStyle& style) const;
    };
    // The text wrapped as asked, from the last few wrappings of the same text: layout asks each pass,
    // drawing again, and wrapping and measuring take longer than drawing.
    const Wrapped& Wrap(float availableWidth, float scale);

    std::string text;
    std::vector<Wrapped> wrapped;  // cleared when the text changes
};

}  // namespace Engine::Ui
