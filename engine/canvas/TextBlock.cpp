/*
 * Breaks a text into lines, places them as one block in a rectangle and draws them. LayoutText
 * does all the measuring and DrawTextBlock only paints its result, so drawn text sits exactly
 * where the layout says.
 */
#include "engine/canvas/TextBlock.h"

#include "engine/render/Renderer.h"

namespace Engine::Canvas {
namespace {

// Keeps empty lines: "a\n\nb" gives "a", "" and "b", and "a\n" gives "a" and "".
std::vector<std::string> SplitAtBreaks(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

}  // namespace

std::vector<TextLine> LayoutText(std::string_view text, const Render::PixelRect& rect,
                                 const TextStyle& style) {
    std::vector<TextLine> placed;
    // SplitAtBreaks would make one empty line of an empty text.
    if (text.empty()) {
        return placed;
    }
    const std::vector<std::string> lines =
        style.wrap ? Render::Fonts::WrapLines(text, style.fontSize, style.fontStyle, rect.width)
                   : SplitAtBreaks(text);
    const float lineHeight = Render::Fonts::LineHeight(style.fontSize);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // With a share of 0.5, a block 40 high in a rectangle 100 high starts 30 below its top; one
    // 140 high starts 20 above it.
    float y = rect.y + (rect.height - blockHeight) * Render::VerticalShare(style.alignment);
    for (const std::string& line : lines) {
        const float width = Render::Fonts::MeasureWidth(line, style.fontSize, style.fontStyle);
        const float x = rect.x + (rect.width - width) * Render::HorizontalShare(style.alignment);
        placed.push_back({line, x, y, width});
        y += lineHeight;
    }
    return placed;
}

void DrawTextBlock(Render::Renderer& renderer, std::string_view text, const Render::PixelRect& rect,
                   const TextStyle& style, Color color) {
    for (const TextLine& line : LayoutText(text, rect, style)) {
        // An empty line has taken its height in the layout but has nothing to draw.
        if (!line.text.empty()) {
            renderer.DrawText(line.text, line.x, line.y, style.fontSize, style.fontStyle, color);
        }
    }
}

}  // namespace Engine::Canvas
