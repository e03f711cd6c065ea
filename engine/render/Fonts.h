#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Render {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

// The font files text is drawn with. A character the face of its style lacks is taken from the first
// fallback that has it, then from the emoji font; one nobody has is drawn by the face (as its
// missing-glyph box).
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string italic = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
    std::string boldItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
    // Chinese, Japanese and Korean (the language chooser names its languages in their own scripts).
    std::vector<std::string> fallbacks = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
    // Colour emoji: a bitmap font, opened at its one size and scaled to the line height.
    std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
};

// Text metrics, shared by layout (which may run without a window) and Renderer::DrawText. Sizes are in
// pixels (rounded to whole pixels). Fonts are opened at first use; a file that cannot be opened is
// reported once and skipped (without any usable face, text measures as empty). Main thread only.
class Fonts final {
public:
    // Replaces the files; faces already opened are closed.
    static void SetFiles(FontFiles files);
    static FontFiles Files();

    static float LineHeight(float pixelSize);
    static float MeasureWidth(std::string_view text, float pixelSize, FontStyle style = FontStyle::Normal);
    // The x offset of the caret before each code point of text and after the last one: one more entry
    // than text has code points.
    static std::vector<float> CaretOffsets(std::string_view text, float pixelSize,
                                           FontStyle style = FontStyle::Normal);
    // Breaks text into lines no wider than maxWidth: at '\n', else at spaces, and inside a word only
    // when the word alone is too wide. Always at least one line.
    static std::vector<std::string> WrapLines(std::string_view text, float pixelSize, FontStyle style,
                                              float maxWidth);
};

// UTF-8 helpers: a malformed byte counts as one code point (U+FFFD).
namespace Utf8 {
std::vector<char32_t> Decode(std::string_view text);
std::string Encode(char32_t codePoint);
std::string Encode(const std::vector<char32_t>& codePoints);
// Number of code points.
std::size_t Length(std::string_view text);
// Number of UTF-16 code units (characters beyond the basic plane count two).
std::size_t Utf16Length(std::string_view text);
}  // namespace Utf8

}  // namespace Engine::Render
