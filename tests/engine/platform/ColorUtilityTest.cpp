/*
 * Checks the conversion between HTML colour text and float colours in both directions. Each parse
 * case states its colour as bytes, which FromBytes scales to floats for the comparison. Texts that
 * are refused must leave the caller's colour as it was, and the formatting tests fix rounding,
 * clamping, upper-case digits and the loss of alpha.
 */
#include "engine/platform/ColorUtility.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using Engine::Color;
using Engine::Platform::ColorUtility;

struct ParseCase {
    std::string text;
    std::array<int, 4> rgba;  // bytes 0..255
};

// Divides by 255, not 256, so 255 becomes exactly 1; 128 becomes about 0.502, not 0.5.
Color FromBytes(const std::array<int, 4>& rgba) {
    return {static_cast<float>(rgba[0]) / 255.0f, static_cast<float>(rgba[1]) / 255.0f,
            static_cast<float>(rgba[2]) / 255.0f, static_cast<float>(rgba[3]) / 255.0f};
}

class HtmlColour : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HtmlColour, ParsesToTheColour) {
    // The start value 0.5 equals 127.5 / 255, which no byte gives, so a channel the parser forgets
    // to write cannot pass.
    Color color{0.5f, 0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(GetParam().text, color)) << GetParam().text;
    EXPECT_EQ(color, FromBytes(GetParam().rgba)) << GetParam().text;
}

// Short forms double each digit: in "#F808" F becomes FF (255), 8 becomes 88 (136) and 0 stays 0,
// with the last digit as alpha. Without alpha digits the colour is opaque.
INSTANTIATE_TEST_SUITE_P(
    Hex, HtmlColour,
    ::testing::Values(ParseCase{"#FF8000", {255, 128, 0, 255}}, ParseCase{"#ff8000", {255, 128, 0, 255}},
                      ParseCase{"#aBcDeF", {171, 205, 239, 255}},
                      ParseCase{"#12345678", {0x12, 0x34, 0x56, 0x78}}, ParseCase{"#F80", {255, 136, 0, 255}},
                      ParseCase{"#F808", {255, 136, 0, 136}}, ParseCase{"#000", {0, 0, 0, 255}},
                      ParseCase{"#FFFFFF00", {255, 255, 255, 0}}),
    [](const auto& testCase) { return TestSupport::CaseName(testCase.param.text); });

// Names match in any letter case, and some share a colour, such as cyan and aqua. The values are
// not all those of CSS: darkblue has blue 160 here, where CSS has 139.
INSTANTIATE_TEST_SUITE_P(
    Names, HtmlColour,
    ::testing::Values(ParseCase{"red", {255, 0, 0, 255}}, ParseCase{"cyan", {0, 255, 255, 255}},
                      ParseCase{"blue", {0, 0, 255, 255}}, ParseCase{"darkblue", {0, 0, 160, 255}},
                      ParseCase{"lightblue", {173, 216, 230, 255}}, ParseCase{"purple", {128, 0, 128, 255}},
                      ParseCase{"yellow", {255, 255, 0, 255}}, ParseCase{"lime", {0, 255, 0, 255}},
                      ParseCase{"fuchsia", {255, 0, 255, 255}}, ParseCase{"white", {255, 255, 255, 255}},
                      ParseCase{"silver", {192, 192, 192, 255}}, ParseCase{"grey", {128, 128, 128, 255}},
                      ParseCase{"gray", {128, 128, 128, 255}}, ParseCase{"black", {0, 0, 0, 255}},
                      ParseCase{"orange", {255, 165, 0, 255}}, ParseCase{"brown", {165, 42, 42, 255}},
                      ParseCase{"maroon", {128, 0, 0, 255}}, ParseCase{"green", {0, 128, 0, 255}},
                      ParseCase{"olive", {128, 128, 0, 255}}, ParseCase{"navy", {0, 0, 128, 255}},
                      ParseCase{"teal", {0, 128, 128, 255}}, ParseCase{"aqua", {0, 255, 255, 255}},
                      ParseCase{"magenta", {255, 0, 255, 255}}, ParseCase{"Red", {255, 0, 0, 255}},
                      ParseCase{"MAGENTA", {255, 0, 255, 255}}),
    [](const auto& testCase) { return TestSupport::CaseName(testCase.param.text); });

class NotAnHtmlColour : public ::testing::TestWithParam<std::string> {};

TEST_P(NotAnHtmlColour, IsRefusedAndLeavesTheColourUnchanged) {
    // Four different values, so a swapped or partly written channel shows up as well.
    const Color before{0.25f, 0.5f, 0.75f, 1.0f};
    Color color = before;
    EXPECT_FALSE(ColorUtility::TryParseHtmlString(GetParam(), color)) << GetParam();
    EXPECT_EQ(color, before);
}

// Only 3, 4, 6 or 8 digits are accepted, so 1, 2, 5, 7 and 9 are refused. "#-12" and "#FF 800"
// have a fitting length but hold a sign or a space. In the last text the escape takes three zeros,
// so its 4 bytes are "#FF" and a NUL, as long as a three-digit colour.
INSTANTIATE_TEST_SUITE_P(Cases, NotAnHtmlColour,
                         ::testing::Values("", "#", "#F", "#FF", "#FFFFF", "#FFFFFFF", "#FFFFFFFFF", "FF8000",
                                           "#GG8000", "#FF 800", " red", "red ", "#-12", "rouge", "darkred",
                                           "#FF8000\n", std::string("#FF\0000", 4)),
                         TestSupport::ByText{});

TEST(ColorUtility, HtmlStringRgbRoundsHalvesToEvenAndClamps) {
    // 0.5 * 255 is 127.5, halfway between 127 and 128; the even one, 128, is written as 80. Alpha
    // 0.3 leaves no trace.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color{1.0f, 0.5f, 0.0f, 0.3f}), "FF8000");
    // NaN fails every ordered comparison, so clamping has to settle it on purpose; it must come
    // out as 00.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color{-1.0f, 2.0f, std::nanf(""), 1.0f}), "00FF00");
    // Values below 16 keep their leading zero: 10 is 0A and 1 is 01.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color{10.0f / 255.0f, 171.0f / 255.0f, 1.0f / 255.0f, 1.0f}),
              "0AAB01");
}

TEST(ColorUtility, HtmlStringRgbOfAParsedColourGivesTheDigitsBack) {
    Color color;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString("#1a2B3c80", color));
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(color), "1A2B3C");
}

}  // namespace
