/*
 * Trims by code point rather than by byte, since several of the spaces it recognizes take more
 * than one byte in UTF-8.
 */
#include "game/screens/Common/WhiteSpace.h"

#include "engine/render/Fonts.h"

#include <vector>

namespace Ui {

namespace {

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::string TrimWhiteSpace(std::string_view text) {
    const std::vector<char32_t> points = Engine::Render::Utf8::Decode(text);
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && IsWhiteSpace(points[begin])) {
        ++begin;
    }
    // Stopping at begin makes all-blank text come out empty. For two blanks, "hi" and one blank,
    // begin is 2 and end is 4.
    while (end > begin && IsWhiteSpace(points[end - 1])) {
        --end;
    }
    if (begin == 0 && end == points.size()) {
        return std::string(text);
    }
    return Engine::Render::Utf8::Encode(std::vector<char32_t>(points.begin() + begin, points.begin() + end));
}

}  // namespace Ui
