/*
 * Checks and converts every digit first, then builds the channel bytes, and assigns the colour
 * last so that a failure cannot leave it half written.
 */
#include "engine/core/HexColor.h"

#include "engine/core/Text.h"

#include <array>

namespace Engine {

namespace {

constexpr float FromByte(int value) {
    return static_cast<float>(value) / 255.0f;
}

}  // namespace

bool ParseHexColor(std::string_view digits, Color& color) {
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) {
        return false;
    }
    std::array<int, 8> values{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        values[i] = Text::HexDigitValue(digits[i]);
        if (values[i] < 0) {
            return false;
        }
    }
    // Alpha starts at 255, so the forms with three or six digits come out opaque.
    std::array<int, 4> channels{0, 0, 0, 255};
    if (digits.size() <= 4) {
        for (std::size_t i = 0; i < digits.size(); ++i) {
            // Times 17 doubles the digit: 8 becomes 136 (0x88) and F becomes 255.
            channels[i] = values[i] * 17;
        }
    } else {
        for (std::size_t i = 0; i < digits.size() / 2; ++i) {
            channels[i] = values[2 * i] * 16 + values[2 * i + 1];
        }
    }
    color = Color{FromByte(channels[0]), FromByte(channels[1]), FromByte(channels[2]), FromByte(channels[3])};
    return true;
}

}  // namespace Engine
