#include "engine/core/Text.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine::Text;

TEST(Text, TrimRemovesAsciiWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(Trim(" \t\r\n\v\fa b\t\n"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // A no-break space (UTF-8 C2 A0) is not ASCII white space and stays.
    EXPECT_EQ(Trim("\xC2\xA0x "), "\xC2\xA0x");
}

TEST(Text, CaseFoldingTouchesAsciiLettersOnly) {
    EXPECT_EQ(ToLower("HeLLo-World_09"), "hello-world_09");
    // Cyrillic "Привет" in UTF-8 passes through byte for byte.
    EXPECT_EQ(ToLower("\xD0\x9F\xD1\x80\xD0\xB8"), "\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_TRUE(EqualsIgnoreCase("Content-Type", "content-TYPE"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
    EXPECT_FALSE(EqualsIgnoreCase("a[", "A{"));  // '[' and '{' are 0x20 apart but not letters
    EXPECT_TRUE(StartsWithIgnoreCase("HTTPS://host", "https://"));
    EXPECT_FALSE(StartsWithIgnoreCase("http", "https://"));
}

TEST(Text, TruncateCutsBetweenCodePointsAndMarksTheCut) {
    struct Case {
        std::string text;
        std::size_t maxCodePoints;
        std::string expected;
    };
    for (const Case& c :
         {Case{"Привет", 10, "Привет"}, Case{"Привет", 6, "Привет"}, Case{"Привет", 4, "При…"},
          Case{"💡💡💡", 2, "💡…"}, Case{"abc", 1, "…"}, Case{"abc", 0, ""}, Case{"", 3, ""}}) {
        EXPECT_EQ(Engine::Text::Truncate(c.text, c.maxCodePoints), c.expected)
            << c.text << " " << c.maxCodePoints;
    }
    EXPECT_EQ(Engine::Text::Truncate(std::string(100000, 'x'), 200), std::string(199, 'x') + "…");
}

}  // namespace
