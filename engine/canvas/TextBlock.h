#pragma once
#include "engine/core/Math.h"
#include "engine/render/Fonts.h"
#include "engine/render/PixelRect.h"
#include "engine/render/TextAnchor.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine::Render {
class Renderer;
}

namespace Engine::Canvas {

using Render::TextAnchor;

// How a text fills its rectangle. Sizes in output pixels.
struct TextStyle {
    float fontSize = 14.0f;
    Render::FontStyle fontStyle = Render::FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Breaks lines at the rectangle's width; without it lines break at '\n' only and may run over.
    bool wrap = true;
};

struct TextLine {
    std::string text;
    float x = 0.0f;  // the line's top-left corner
    float y = 0.0f;
    float width = 0.0f;
};

// The lines of text placed in rect by the style; lines that do not fit run over the rectangle (above
// and below it evenly for a middle alignment). Empty text has no lines.
std::vector<TextLine> LayoutText(std::string_view text, const Render::PixelRect& rect,
                                 const TextStyle& style);

// Draws the lines LayoutText gives.
void DrawTextBlock(Render::Renderer& renderer, std::string_view text, const Render::PixelRect& rect,
                   const TextStyle& style, Color color);

}  // namespace Engine::Canvas
