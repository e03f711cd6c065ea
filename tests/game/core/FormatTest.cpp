/*
 * Pins down the text formatter by comparing its output for literal format strings and arguments.
 * The cases move from placeholder parsing and brace escaping, through default text for bools,
 * strings and numbers, to format specifiers and alignment. Default floating-point output is table
 * driven: each row becomes its own named test and is formatted as either float or double. No state
 * is shared between cases, so they can run in any order.
 */
#include "game/core/Utils/Format.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using Utils::Format;

TEST(Format, ReplacesNumberedPlaceholdersInAnyOrderAndRepeated) {
    EXPECT_EQ(Format("{1} {0} {1}", "a", "b"), "b a b");
    EXPECT_EQ(Format("Загружено: {0} из {1}", 3, 7), "Загружено: 3 из 7");
    EXPECT_EQ(Format("нет плейсхолдеров"), "нет плейсхолдеров");
}

TEST(Format, BracesAreEscapedByDoubling) {
    EXPECT_EQ(Format("{{{0}}}", 5), "{5}");
    // Doubled braces are consumed first, so the 0 between them is plain text and the argument 5
    // goes unused.
    EXPECT_EQ(Format("{{0}}", 5), "{0}");
}

TEST(Format, PlaceholderWithoutArgumentOrMalformedIsLeftAsWritten) {
    EXPECT_EQ(Format("{0} {1}", "x"), "x {1}");
    // Neither a non-numeric index nor an unclosed brace is an error; both come out unchanged even
    // though an argument is available.
    EXPECT_EQ(Format("{x} {0", 1), "{x} {0");
    EXPECT_EQ(Format("}"), "}");
}

TEST(Format, WritesBoolsTextsAndMissingTexts) {
    const std::string text = "строка";
    const std::optional<std::string> none;
    const char* null = nullptr;
    EXPECT_EQ(Format("{0}/{1}", true, false), "True/False");
    // An empty optional and a null char pointer both write nothing, which leaves the last two
    // separators side by side.
    EXPECT_EQ(Format("{0}|{1}|{2}|{3}", text, std::string_view("sv"), none, null), "строка|sv||");
    EXPECT_EQ(Format("{0}", std::optional<int>(4)), "4");
    EXPECT_EQ(Format("{0}", 'c'), "c");
}

TEST(Format, WritesIntegersInDecimal) {
    EXPECT_EQ(Format("{0} {1} {2}", -42, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::uint64_t>::max()),
              "-42 -9223372036854775808 18446744073709551615");
    // int8_t is a character type in C++, so it must be routed to the integer path or it would
    // print as a raw byte, unlike 'c' above.
    EXPECT_EQ(Format("{0}", static_cast<std::int8_t>(-3)), "-3");
}

struct FloatCase {
    double value;
    bool isFloat;
    const char* expected;
};

class FormatShortestFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(FormatShortestFloat, MatchesTheRoundTripForm) {
    const FloatCase& c = GetParam();
    // Narrowing has to happen before formatting: 1.0 / 3.0 as a float needs only 0.33333334 to
    // read back.
    const std::string text = c.isFloat ? Format("{0}", static_cast<float>(c.value)) : Format("{0}", c.value);
    EXPECT_EQ(text, c.expected);
}

// The switch to an exponent depends on type and digits: float 1e7 gives 1E+07 while 12345678 stays
// plain, and double 1e14 stays plain while 1e15 does not.
INSTANTIATE_TEST_SUITE_P(Values, FormatShortestFloat,
                         testing::Values(FloatCase{0.1, true, "0.1"}, FloatCase{10, true, "10"},
                                         FloatCase{1e-05, true, "1E-05"}, FloatCase{0.075, true, "0.075"},
                                         FloatCase{2.5, true, "2.5"}, FloatCase{-1.5, true, "-1.5"},
                                         FloatCase{0, true, "0"}, FloatCase{0.0001, true, "0.0001"},
                                         FloatCase{1234567, true, "1234567"}, FloatCase{1e7, true, "1E+07"},
                                         FloatCase{12345678, true, "12345678"},
                                         FloatCase{1.5e-5, true, "1.5E-05"}, FloatCase{0.1, false, "0.1"},
                                         FloatCase{1e14, false, "100000000000000"},
                                         FloatCase{1e15, false, "1E+15"},
                                         FloatCase{0.30000000000000004, false, "0.30000000000000004"},
                                         FloatCase{1.0 / 3.0, true, "0.33333334"},
                                         FloatCase{std::numeric_limits<double>::infinity(), false, "\u221E"},
                                         FloatCase{std::numeric_limits<double>::quiet_NaN(), false, "NaN"}),
                         [](const auto& testCase) {
                             // The suffix keeps names unique, since 0.1 appears both as float and
                             // as double.
                             return TestSupport::CaseName(testCase.param.expected) +
                                    (testCase.param.isFloat ? "_Float" : "_Double");
                         });

TEST(Format, AppliesStandardAndCustomNumericFormats) {
    EXPECT_EQ(Format("{0:F2}", 1.0f), "1.00");
    EXPECT_EQ(Format("{0:F2}", 3.14159), "3.14");
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(Format("{0:F3}", -0.0004), "0.000");
    EXPECT_EQ(Format("{0:F2}", 0.125), "0.13");  // halves round away from zero
    EXPECT_EQ(Format("{0:N0}", 1234567), "1,234,567");
    EXPECT_EQ(Format("{0:N0}", 1234.6), "1,235");
    EXPECT_EQ(Format("{0:D2}", 7), "07");
    EXPECT_EQ(Format("{0:X}", 255), "FF");
    // 1.25 is exact in binary, a true half, so it rounds up to 1.3; the optional digit vanishes
    // for 2.0.
    EXPECT_EQ(Format("{0:0.#}k", 1.25f), "1.3k");
    EXPECT_EQ(Format("{0:0.#}k", 2.0f), "2k");
    EXPECT_EQ(Format("Вес: {0:0.#} / {1:0.#} кг", 0.04f, 12.0f), "Вес: 0 / 12 кг");
}

TEST(Format, AlignsByCharactersNotBytes) {
    EXPECT_EQ(Format("[{0,5}]", 42), "[   42]");
    // These two letters take four bytes in UTF-8, so padding by bytes would add no spaces.
    EXPECT_EQ(Format("[{0,-4}]", "да"), "[да  ]");
}

}  // namespace
