#include "game/match/Protocol/Data/UserId.h"

#include "game/match/Protocol/Data/DeltaUpdateData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Network::Data::UserId;

// One id given texts of every length around its inline capacity in turn, as a record decoded again
// and again is: each reads back whole, whichever storage the one before used.
TEST(UserId, EveryLengthReadsBackWholeWhateverTheIdHeldBefore) {
    const std::size_t capacity = UserId::INLINE_CAPACITY;
    const std::vector<std::string> texts{"",
                                         std::string(capacity, 'a'),
                                         std::string(capacity + 1, 'b'),
                                         "short",
                                         std::string(100, 'c'),
                                         std::string(capacity, 'd'),
                                         std::string(capacity + 1, 'e'),
                                         std::string(capacity - 1, 'f')};
    UserId id;
    for (const std::string& text : texts) {
        id = text;
        EXPECT_EQ(id.View(), text) << text.size() << " bytes";
        EXPECT_EQ(id.Size(), text.size());
        EXPECT_EQ(id.ToString(), text);
        UserId copy(id);
        EXPECT_EQ(copy, id);
        const UserId moved(std::move(copy));
        EXPECT_EQ(moved, text);
        copy = "after";  // a moved-from id takes a new text
        EXPECT_EQ(copy, "after");
        copy = moved;
        EXPECT_EQ(copy, text);
    }
}

TEST(UserId, ComparesAndHashesByItsText) {
    const UserId longId(std::string(50, 'x'));
    EXPECT_EQ(longId, std::string(50, 'x'));
    EXPECT_NE(longId, std::string(UserId::INLINE_CAPACITY, 'x'));  // not cut to the inline capacity
    EXPECT_LT(UserId("a"), UserId("b"));

    std::unordered_set<UserId> ids{UserId("5f0c7e2a-1b3d-4c8e-9a6f-100000000000"), longId};
    EXPECT_TRUE(ids.contains(UserId("5f0c7e2a-1b3d-4c8e-9a6f-100000000000")));
    EXPECT_TRUE(ids.contains(UserId(std::string(50, 'x'))));
    EXPECT_FALSE(ids.contains(UserId("5f0c7e2a")));
}

// The JSON form carries ids of any length, as before they were held inline.
TEST(UserId, JsonRecordsKeepIdsLongerThanTheInlineCapacity) {
    const std::string longId = "a-server-that-sends-ids-longer-than-a-uuid-" + std::string(40, '7');
    const auto update = Network::Data::DeltaUpdateData::FromJson(R"({"players":[{"user_id":")" + longId +
                                                                 R"("},{"user_id":null},{"user_id":"u"}]})");
    ASSERT_TRUE(update.players && update.players->size() == 3);
    EXPECT_EQ((*update.players)[0].user_id, longId);
    EXPECT_FALSE((*update.players)[1].user_id.has_value());
    EXPECT_EQ((*update.players)[2].user_id, "u");
    EXPECT_EQ(Network::Data::DeltaUpdateData::FromJson(update.ToJson()).ToJson(), update.ToJson());
}

}  // namespace
