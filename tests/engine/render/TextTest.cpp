/*
 * Checks text drawing, measuring and wrapping, and the UTF-8 helpers. Drawing is judged by
 * counting pixels in a headless frame rather than by exact shapes, and several wrapping limits are
 * taken from widths that Fonts measures itself. Text is handled by code point, so a cut must not
 * fall inside a multi-byte character.
 */
#include "engine/render/Fonts.h"

#include "engine/render/Window.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Render {
namespace {

using Platform::Image;

const Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};

Image DrawLine(const std::string& text, int width = 200, int height = 40) {
    Window window({"text", width, height, true});
    window.BeginFrame(BLACK);
    window.GetRenderer().DrawText(text, 2, 2, 20, FontStyle::Normal, WHITE);
    return window.ReadPixels();
}

TEST(Text, CyrillicAndLatinDrawVisiblePixels) {
    for (const std::string text : {"Hello", "Привет"}) {
        const Image pixels = DrawLine(text);
        EXPECT_GT(pixels.CountPixelsDifferentFrom(BLACK), 30u) << text;
        EXPECT_GT(Fonts::MeasureWidth(text, 20), 30.0f) << text;
    }
}

TEST(Text, EmojiIsDrawnInColourAtLineHeight) {
    const Image pixels = DrawLine("💡");
    // Colour: some drawn pixel is far from grey.
    std::size_t coloured = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const Color c = pixels.At(x, y);
            // White text on black gives greys, where red, green and blue are equal, so only a
            // colour glyph passes this test.
            if (std::abs(c.r - c.b) > 0.3f || std::abs(c.g - c.b) > 0.3f) {
                ++coloured;
            }
        }
    }
    EXPECT_GT(coloured, 20u);
    const float width = Fonts::MeasureWidth("💡", 20);
    EXPECT_GT(width, 10.0f);
    EXPECT_LT(width, 40.0f);  // scaled from the bitmap strike to the line
    const TestSupport::TempFolder folder;
    const std::filesystem::path out = folder.Path() / "emoji.png";
    EXPECT_TRUE(pixels.SavePng(out.string()));
}

TEST(Text, WrapBreaksAtSpacesAndInsideOverlongWords) {
    const float word = Fonts::MeasureWidth("aaaa", 16);
    const auto lines = Fonts::WrapLines("aaaa aaaa aaaa", 16, FontStyle::Normal, word * 2.2f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "aaaa aaaa");
    EXPECT_EQ(lines[1], "aaaa");

    const auto cut = Fonts::WrapLines("aaaaaaaa", 16, FontStyle::Normal, word);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0], "aaaa");
    EXPECT_EQ(Fonts::WrapLines("one\ntwo", 16, FontStyle::Normal, 1000).size(), 2u);
    EXPECT_EQ(Fonts::WrapLines("", 16, FontStyle::Normal, 10).size(), 1u);
}

TEST(Text, AWordOfAHundredKilobytesIsCutIntoLinesThatFitAndKeepEveryCodePoint) {
    // Server text can be one huge word; each line is measured a bounded number of times.
    std::string word;
    for (int i = 0; i < 25000; ++i) {
        // Both pieces take two bytes, but "я" is one code point and "ab" is two, so a cut counted
        // in bytes could split a letter.
        word += i % 3 == 0 ? "я" : "ab";  // Cyrillic among Latin: cuts fall between code points
    }
    const float maxWidth = 300.0f;
    const auto lines = Fonts::WrapLines("start " + word, 14, FontStyle::Normal, maxWidth);

    ASSERT_GT(lines.size(), 10u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(Fonts::MeasureWidth(line, 14), maxWidth);
        joined += line;
    }
    EXPECT_EQ(lines.front(), "start");
    // The space at the first break is dropped; everything else must come back in order.
    EXPECT_EQ(joined, "start" + word);
    // Skips "start", which is short because the word moves to a new line, and the last line, which
    // may hold a remainder.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        // A cut line is full: one more code point would not have fitted.
        const std::string& next = lines[i + 1];
        // The text has only one- and two-byte code points, and a set high bit marks the start of a
        // two-byte one.
        const std::size_t firstLength = (static_cast<unsigned char>(next[0]) & 0x80) ? 2 : 1;
        EXPECT_GT(Fonts::MeasureWidth(lines[i] + next.substr(0, firstLength), 14), maxWidth) << i;
    }
}

TEST(Text, AGlyphWiderThanTheLineStaysAloneOnItsLine) {
    // The limit of 2 is narrower than the emoji, and wrapping must still take one code point per
    // line or it would never advance.
    const auto lines = Fonts::WrapLines("💡💡", 16, FontStyle::Normal, 2.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{"💡", "💡"}));
}

TEST(Text, CaretOffsetsGrowPerCodePoint) {
    const auto offsets = Fonts::CaretOffsets("Аб💡", 16);
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_EQ(offsets[0], 0.0f);
    EXPECT_LT(offsets[1], offsets[2]);
    EXPECT_LT(offsets[2], offsets[3]);
}

TEST(Utf8, DecodesMalformedBytesAsReplacementCharacters) {
    EXPECT_EQ(Utf8::Length("Привет"), 6u);
    // The emoji lies above U+FFFF and takes a surrogate pair in UTF-16: 1 + 2 = 3.
    EXPECT_EQ(Utf8::Utf16Length("a💡"), 3u);
    // The literal is split because a hex escape takes in all hex digits after it, and "b" is one.
    const auto decoded =
        Utf8::Decode(std::string("a\xff"
                                 "b",
                                 3));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[1], U'\xFFFD');
    EXPECT_EQ(Utf8::Encode(Utf8::Decode("Ж💡")), "Ж💡");
}

}  // namespace
}  // namespace Engine::Render
