/*
 * Converts between HTML colour text and float channels. The first character decides how text is
 * parsed: '#' hands the remaining digits to ParseHexColor, anything else is looked up in a fixed
 * name table. The way back quantises each colour channel to a byte and writes it as two hex
 * digits.
 */
#include "engine/platform/ColorUtility.h"

#include "engine/core/HexColor.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace Engine::Platform {

namespace {

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// Packed as 0xRRGGBB. Searched from front to back; grey/gray, cyan/aqua and fuchsia/magenta are
// pairs with equal values.
constexpr std::array<NamedColor, 23> NAMED_COLORS = {{
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500},  {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
}};

constexpr float FromByte(int value) {
    return static_cast<float>(value) / 255.0f;
}

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    if (text.empty()) {
        return false;
    }
    if (text.front() != '#') {
        for (const NamedColor& named : NAMED_COLORS) {
            if (Engine::Text::EqualsIgnoreCase(text, named.name)) {
                // Shifts take the bytes out from the top: orange, 0xFFA500, gives 255, 165 and 0,
                // hence 1.0, about 0.647 and 0.0. Names are always opaque.
                color = Color{FromByte(static_cast<int>((named.rgb >> 16) & 0xFF)),
                              FromByte(static_cast<int>((named.rgb >> 8) & 0xFF)),
                              FromByte(static_cast<int>(named.rgb & 0xFF)), 1.0f};
                return true;
            }
        }
        return false;
    }
    return ParseHexColor(text.substr(1), color);
}

std::string ColorUtility::ToHtmlStringRGB(Color color) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(6);
    for (const float channel : {color.r, color.g, color.b}) {
        // NaN clamps to 0 rather than reaching the integer conversion.
        const float clamped = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
        // Under the default rounding mode, 0.5 gives 127.5, which becomes 128 and is written as
        // "80". The clamp keeps the value within two hex digits.
        const auto value = static_cast<int>(std::nearbyint(clamped * 255.0f));
        text.push_back(HEX[(value >> 4) & 0xF]);
        text.push_back(HEX[value & 0xF]);
    }
    return text;
}

}  // namespace Engine::Platform
