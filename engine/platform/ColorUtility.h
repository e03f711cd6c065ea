#pragma once
#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace Engine::Platform {

// Colours written in HTML notation.
class ColorUtility final {
public:
    // Accepts "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case; a missing alpha is
    // opaque; a single digit d stands for dd) and the names red, cyan, blue, darkblue, lightblue, purple,
    // yellow, lime, fuchsia, white, silver, grey, gray, black, orange, brown, maroon, green, olive, navy,
    // teal, aqua and magenta (in any letter case). Anything else, white space included, gives false and
    // leaves color unchanged.
    static bool TryParseHtmlString(std::string_view text, Color& color);

    // "RRGGBB" in upper-case hex, without "#"; each channel clamped to 0..1 and rounded to the nearest of
    // 0..255 (a half goes to the even neighbour). Alpha is dropped.
    static std::string ToHtmlStringRGB(Color color);
};

}  // namespace Engine::Platform
