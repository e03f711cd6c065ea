#pragma once
#include "engine/ui/VisualElement.h"

#include <string>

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

private:
    std::string text;
};

}  // namespace Engine::Ui
