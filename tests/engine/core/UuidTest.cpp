/*
 * Checks generated identifiers for form, letter case and uniqueness, and the validity test against
 * one broken rule at a time.
 */
#include "engine/core/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Uuid, NewIdsAreDistinctLowerCaseVersionFourIds) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = Engine::Uuid::NewV4();
        ASSERT_TRUE(Engine::Uuid::IsValid(id)) << id;
        // With dashes at 8, 13, 18 and 23, the third group starts at index 14 and the fourth at
        // 19.
        EXPECT_EQ(id[14], '4') << id;                                          // version
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // RFC 4122 variant
        EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << id;
        seen.insert(id);
    }
    // A set drops duplicates, so one repeated id would leave fewer than 200 entries.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Uuid, ValidityIsTheHexadecimalFormInEitherCase) {
    EXPECT_TRUE(Engine::Uuid::IsValid(Engine::Uuid::NIL));
    EXPECT_TRUE(Engine::Uuid::IsValid("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_FALSE(Engine::Uuid::IsValid("0f8fad5b-d9cb-469f-a165-70867728950"));   // short
    EXPECT_FALSE(Engine::Uuid::IsValid("0f8fad5bd-9cb-469f-a165-70867728950e"));  // dash misplaced
    EXPECT_FALSE(Engine::Uuid::IsValid("0f8fad5b-d9cb-469f-a165-70867728950g"));  // not hex
}

}  // namespace
