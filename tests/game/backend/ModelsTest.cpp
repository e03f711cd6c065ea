/*
 * Feeds short JSON texts to Parse and checks the records that come back: which members are filled,
 * which keep their defaults and which inputs make it throw. Two request records go the other way
 * and are compared as dumped text. A parameterised suite then checks three yes-or-no questions
 * about a location's type text. The tests share no state, so they can run in any order.
 */
#include "game/backend/Interfaces/Models/AcceptMatchResponse.h"
#include "game/backend/Interfaces/Models/GameLocationInfo.h"
#include "game/backend/Interfaces/Models/GameLocationType.h"
#include "game/backend/Interfaces/Models/LoadoutInfo.h"
#include "game/backend/Interfaces/Models/LootContainerMessages.h"
#include "game/backend/Interfaces/Models/MatchmakingStatus.h"
#include "game/backend/Interfaces/Models/ModelJson.h"
#include "game/backend/Interfaces/Models/RaidResult.h"
#include "game/backend/Interfaces/Models/StashItem.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace BackendTests {
namespace {

using Models::ModelJson::Parse;

TEST(MetaserverRecords, LocationListReadsEveryMemberInsideData) {
    // The nested object under "unknown" is there so that a key the test expects nothing from, even
    // one with its own members, does not fail the parse.
    const auto list =
        Parse<Models::LocationListResponse>(R"({"data":[{"id":2,"name":"Роща","slug":"birch_grove",
        "description":"Лес","type":"raid","subtype":"forest","min_level":1,"max_players":12,"image_url":"",
        "is_available":true,"is_active":true,"unknown":{"x":1}}]})");

    // ASSERT stops the test here, because the lines below dereference the optional and take the
    // first element.
    ASSERT_TRUE(list.data.has_value());
    ASSERT_EQ(list.data->size(), 1u);
    const Models::GameLocationInfo& location = list.data->front();
    EXPECT_EQ(location.id, 2);
    EXPECT_EQ(location.name, "Роща");
    EXPECT_EQ(location.slug, "birch_grove");
    EXPECT_EQ(location.type, "raid");
    EXPECT_EQ(location.subtype, "forest");
    EXPECT_EQ(location.min_level, 1);
    EXPECT_EQ(location.max_players, 12);
    EXPECT_TRUE(location.is_available);
    EXPECT_TRUE(location.is_active);
}

TEST(MetaserverRecords, MissingKeysLeaveDefaultsAndKeysMatchInAnyLetterCase) {
    // A missing key and an explicit null give the same result, an empty optional rather than an
    // empty list.
    EXPECT_FALSE(Parse<Models::LocationListResponse>("{}").data.has_value());
    EXPECT_FALSE(Parse<Models::LocationListResponse>(R"({"data":null})").data.has_value());

    const auto list =
        Parse<Models::LocationListResponse>(R"({"DATA":[{"Slug":"shelter","TYPE":"shelter"}]})");
    ASSERT_TRUE(list.data.has_value());
    EXPECT_EQ(list.data->front().slug, "shelter");
    EXPECT_EQ(list.data->front().type, "shelter");
    // Members the object does not name read as an empty string, 0 and false, with no error.
    EXPECT_EQ(list.data->front().name, "");
    EXPECT_EQ(list.data->front().max_players, 0);
    EXPECT_FALSE(list.data->front().is_available);
}

TEST(MetaserverRecords, ValuesOfTheWrongKindFailTheWholeRecord) {
    // An object where a list is expected is refused, not wrapped into a list of one.
    EXPECT_THROW(Parse<Models::LocationListResponse>(R"({"data":{"slug":"x"}})"), std::exception);
    // Numbers are taken strictly: the text "3" is not converted, and below, 1.5 is not cut to 1.
    EXPECT_THROW(Parse<Models::LocationListResponse>(R"({"data":[{"min_level":"3"}]})"), std::exception);
    EXPECT_THROW(Parse<Models::LocationListResponse>(R"({"data":[{"min_level":1.5}]})"), std::exception);
    // 4294967296 is 2 to the power 32. Cut to 32 bits it would become 0, so it has to be refused,
    // not narrowed.
    EXPECT_THROW(Parse<Models::LocationListResponse>(R"({"data":[{"min_level":4294967296}]})"),
                 std::exception);
    EXPECT_THROW(Parse<Models::LocationListResponse>("[1]"), std::exception);
    // Text that breaks off in the middle fails through the same exception base as a wrong kind, so
    // one catch covers both.
    EXPECT_THROW(Parse<Models::LocationListResponse>("{\"data\":"), std::exception);
}

TEST(MetaserverRecords, StashContainerNullDiffersFromZero) {
    const auto stash = Parse<Models::StashResponse>(
        R"({"data":[{"id":1,"container_id":null,"condition":0.5},{"id":2,"container_id":0,
        "item":{"slug":"axe","is_losable_on_death":true}}]})");

    ASSERT_EQ(stash.data->size(), 2u);
    EXPECT_FALSE((*stash.data)[0].container_id.has_value());
    EXPECT_FLOAT_EQ((*stash.data)[0].condition, 0.5f);
    // An empty optional never equals 0, so this line also proves that the value is present.
    EXPECT_EQ((*stash.data)[1].container_id, 0);
    ASSERT_TRUE((*stash.data)[1].item.has_value());
    EXPECT_TRUE((*stash.data)[1].item->is_losable_on_death);
}

TEST(MetaserverRecords, NestedRecordsOfLoadoutsResultsAndMatchmakingRead) {
    const auto loadouts = Parse<Models::LoadoutListResponse>(
        R"({"data":[{"id":3,"name":"Лесоруб","items":[{"item_id":9,"quantity":1,"slot":"primary",
        "item":{"name":"Топор","slug":"axe"}}]}]})");
    // The path runs through three nested records: the loadout, its entry in the list and the item
    // inside that entry.
    EXPECT_EQ(loadouts.data->front().items->front().item->slug, "axe");

    const auto result = Parse<Models::RaidResultResponse>(
        R"({"data":{"outcome":"extracted","coins_gained":15,"loot_gained":[{"item_slug":"ore","quantity":2}]}})");
    EXPECT_EQ(result.data->outcome, "extracted");
    EXPECT_EQ(result.data->coins_gained, 15);
    EXPECT_EQ(result.data->loot_gained->front().quantity, 2);
    // The reply names no items_lost, so the list stays absent instead of turning into an empty
    // one.
    EXPECT_FALSE(result.data->items_lost.has_value());

    // This reply and the next carry their members at the top level, with no "data" around them.
    const auto accept = Parse<Models::AcceptMatchResponse>(
        R"({"nakama_match_id":"m.nakama","session_token":"st","nakama_api_port":7350})");
    EXPECT_EQ(accept.nakama_match_id, "m.nakama");
    EXPECT_EQ(accept.nakama_api_port, 7350);
    EXPECT_EQ(Parse<Models::MatchmakingStatus>(R"({"status":"ready","ticket_id":null})").status, "ready");
}

TEST(MetaserverRecords, ContainerMessagesWriteTheirMembersInOrder) {
    // ordered_json keeps keys in the order they were inserted, so the dumped text shows the order
    // in which the record writes them.
    EXPECT_EQ(nlohmann::ordered_json(Models::InteractRequest{"c1"}).dump(), R"({"container_id":"c1"})");
    EXPECT_EQ(nlohmann::ordered_json(Models::PickupRequest{"c1", "l7"}).dump(),
              R"({"container_id":"c1","loot_item_id":"l7"})");

    const auto contents = Parse<Models::ContainerContents>(
        R"({"container_id":"c1","items":[{"id":"l7","item_slug":"ore","quantity":3,"taken_by":null}],
        "is_locked":true,"required_key":"key_red"})");
    EXPECT_TRUE(contents.is_locked);
    EXPECT_EQ(contents.required_key, "key_red");
    EXPECT_EQ(contents.items->front().id, "l7");
    // A null here reads as an empty string, unlike the null container_id of a stash item, which
    // stays apart from a value.
    EXPECT_EQ(contents.items->front().taken_by, "");
}

// One type text, or none at all, with the answer expected from each of the three predicates.
struct LocationTypeCase {
    std::optional<std::string_view> type;
    bool offline;
    bool matchmaking;
    bool multiplayer;
};

class GameLocationTypeTests : public ::testing::TestWithParam<LocationTypeCase> {};

TEST_P(GameLocationTypeTests, ComparesExactly) {
    const LocationTypeCase& c = GetParam();
    EXPECT_EQ(Models::GameLocationType::IsOffline(c.type), c.offline);
    EXPECT_EQ(Models::GameLocationType::RequiresMatchmaking(c.type), c.matchmaking);
    EXPECT_EQ(Models::GameLocationType::IsMultiplayer(c.type), c.multiplayer);
}

// "raid_offline" counts as offline although it begins with "raid", so a prefix test would fail.
// "city" is multiplayer without matchmaking. A capital letter is enough to match nothing, and an
// absent type answers false three times.
INSTANTIATE_TEST_SUITE_P(Types, GameLocationTypeTests,
                         ::testing::Values(LocationTypeCase{"shelter", true, false, false},
                                           LocationTypeCase{"raid_offline", true, false, false},
                                           LocationTypeCase{"raid", false, true, true},
                                           LocationTypeCase{"city", false, false, true},
                                           LocationTypeCase{"Shelter", false, false, false},
                                           LocationTypeCase{"RAID", false, false, false},
                                           LocationTypeCase{std::nullopt, false, false, false}),
                         [](const auto& testCase) {
                             // An absent type has no text to build a test name from, so it borrows
                             // "Absent".
                             return TestSupport::CaseName(testCase.param.type.value_or("Absent"));
                         });

}  // namespace
}  // namespace BackendTests
