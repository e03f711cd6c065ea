/*
 * Decoding is checked with a table of texts, encoding with direct examples, and the two are joined
 * by a round trip. The decoder takes both alphabets, with or without padding, and reports
 * malformed text as an empty optional.
 */
#include "engine/core/Base64.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Base64Case {
    const char* text;
    // No value means the text must be refused, which differs from an empty string: "" decodes
    // successfully to no bytes.
    std::optional<std::string> bytes;
};

// The two alphabets differ only in punctuation, so it is spelled out.
std::string Base64CaseName(std::string_view text) {
    // Test names cannot carry punctuation, and dropping it would make cases such as "//79" and
    // "__79" collide. With words, "aGVsbG8=" becomes "aGVsbG8Pad" before the final clean-up.
    std::string spelled;
    for (const char c : text) {
        switch (c) {
            case '/':
                spelled += "Slash";
                break;
            case '_':
                spelled += "Underscore";
                break;
            case '=':
                spelled += "Pad";
                break;
            case ' ':
                spelled += "Space";
                break;
            default:
                spelled += c;
        }
    }
    return TestSupport::CaseName(spelled);
}

class Base64Decoding : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Decoding, AcceptsStandardAndUrlSafePaddedOrNotAndNothingElse) {
    EXPECT_EQ(Engine::Base64::DecodeToString(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decoding,
    ::testing::Values(Base64Case{"aGVsbG8=", "hello"}, Base64Case{"aGVsbG8", "hello"},
                      Base64Case{"//79", "\xff\xfe\xfd"}, Base64Case{"__79", "\xff\xfe\xfd"},
                      Base64Case{"", ""}, Base64Case{"a", std::nullopt},
                      Base64Case{"aGVs bG8=", std::nullopt}, Base64Case{"aG=VsbG8", std::nullopt},
                      Base64Case{"aGVsbG8===", std::nullopt}, Base64Case{"aGVsbA=", std::nullopt}),
    [](const auto& testCase) { return Base64CaseName(testCase.param.text); });

TEST(Base64, EncodesEveryTailLengthInBothAlphabets) {
    // Lengths 0 to 3 cover each possible tail: one leftover byte needs two pads, two need one, and
    // a full group of three needs none.
    EXPECT_EQ(Engine::Base64::Encode(std::string_view("")), "");
    EXPECT_EQ(Engine::Base64::Encode(std::string_view("h")), "aA==");
    EXPECT_EQ(Engine::Base64::Encode(std::string_view("he")), "aGU=");
    EXPECT_EQ(Engine::Base64::Encode(std::string_view("hel")), "aGVs");
    EXPECT_EQ(Engine::Base64::Encode(std::string_view("\xff\xfe\xfd\xfc")), "//79/A==");
    // The same four bytes as above: slashes become underscores and both pads are left out.
    EXPECT_EQ(Engine::Base64::UrlEncode("\xff\xfe\xfd\xfc"), "__79_A");
    // The length is explicit because the data starts with a zero byte, which would otherwise end
    // the string at once.
    const std::string bytes("\x00\x01\x80\xff\x7f", 5);
    EXPECT_EQ(Engine::Base64::DecodeToString(Engine::Base64::Encode(bytes)), bytes);
    EXPECT_EQ(Engine::Base64::DecodeToString(Engine::Base64::UrlEncode(bytes)), bytes);
}

}  // namespace
