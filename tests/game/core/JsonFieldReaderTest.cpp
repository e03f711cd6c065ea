/*
 * Checks how a JSON field reader behaves under two opposite policies, given as template arguments.
 * A policy fixes key matching, the meaning of null and the exception type. The tests parse small
 * documents, read fields into variables that already hold a value, and then check whether that
 * value was replaced, kept or the read refused.
 */
#include "game/core/Serialization/JsonFieldReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Serialization::JsonFieldReader;
using Serialization::KeyMatch;
using Serialization::NullValue;

// The two error types are unrelated beyond runtime_error, so a throw check proves that the reader
// used its own policy's type.
struct LooseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct StrictError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Loose {
    static constexpr KeyMatch KEYS = KeyMatch::IgnoreCase;
    static constexpr NullValue NULLS = NullValue::Absent;
    using Error = LooseError;
};
struct Strict {
    static constexpr KeyMatch KEYS = KeyMatch::Exact;
    static constexpr NullValue NULLS = NullValue::Clears;
    using Error = StrictError;
};

using LooseReader = JsonFieldReader<Loose>;
using StrictReader = JsonFieldReader<Strict>;

TEST(JsonFieldReader, KeyCasePolicyFindsOtherSpellingsButPrefersTheExactOne) {
    const json document = json::parse(R"({"NAME": "upper", "Level": 3, "level": 4})");
    std::string name;
    std::int32_t level = 0;
    LooseReader::Read(document, "name", name);
    // Both spellings are present; the exact one wins, giving 4 rather than 3.
    LooseReader::Read(document, "level", level);
    EXPECT_EQ(name, "upper");
    EXPECT_EQ(level, 4);

    std::string strictName = "kept";
    StrictReader::Read(document, "name", strictName);
    // A key that is not found leaves the target as it was and raises no error.
    EXPECT_EQ(strictName, "kept");
}

TEST(JsonFieldReader, NullPolicyDecidesWhetherNullEmptiesOrIsIgnored) {
    const json document = json::parse(R"({"text": null, "count": null, "items": [1, null, 3]})");
    std::optional<std::string> looseText = "before";
    std::optional<std::string> strictText = "before";
    std::int32_t count = 7;
    LooseReader::Read(document, "text", looseText);
    StrictReader::Read(document, "text", strictText);
    StrictReader::Read(document, "count", count);
    EXPECT_EQ(looseText, "before");
    EXPECT_EQ(strictText, std::nullopt);
    EXPECT_EQ(count, 7);  // a number has no empty state: null leaves it

    std::vector<std::int32_t> items;
    LooseReader::Read(document, "items", items);
    // A null element still takes its slot as 0, so later elements keep their index; the strict
    // policy refuses the same array.
    EXPECT_EQ(items, (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_THROW(StrictReader::Read(document, "items", items), StrictError);
    std::string plain;
    // Unlike the number above, a plain string refuses null under this policy; only the optional
    // can be cleared.
    EXPECT_THROW(StrictReader::Read(document, "text", plain), StrictError);
}

TEST(JsonFieldReader, WrongKindsThrowThePolicysErrorNamingTheKey) {
    const json document = json::parse(
        R"({"big": 2147483648, "whole": 5.0, "half": 2.5, "word": 1, "flag": "yes", "huge": 1e300})");
    std::int32_t number = 0;
    LooseReader::Read(document, "whole", number);
    // 5.0 is accepted as an integer because it has no fraction; 2.5 below is refused.
    EXPECT_EQ(number, 5);
    try {
        // 2147483648 is one more than the largest 32-bit signed value, so the read must fail
        // instead of wrapping.
        LooseReader::Read(document, "big", number);
        FAIL() << "no error";
    } catch (const LooseError& error) {
        EXPECT_STREQ(error.what(), "\"big\": expected 32-bit integer, got number");
    }
    EXPECT_THROW(LooseReader::Read(document, "half", number), LooseError);
    std::string text;
    EXPECT_THROW(StrictReader::Read(document, "word", text), StrictError);
    bool flag = false;
    EXPECT_THROW(StrictReader::Read(document, "flag", flag), StrictError);
    // 1e300 is far above the float maximum of about 3.4e38; here it becomes infinity instead of an
    // error.
    float huge = 0;
    StrictReader::Read(document, "huge", huge);
    EXPECT_TRUE(std::isinf(huge));
    EXPECT_THROW(LooseReader::RequireObject(json::array(), "Record"), LooseError);
}

}  // namespace
