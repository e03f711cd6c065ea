/*
 * Pins the JSON contract of the match protocol records with GoogleTest: the exact text that ToJson
 * writes, and the values, defaults and exceptions that ReadJsonBody and FromJson give back. Most
 * cases pass a literal body to ReadJsonBody, assert that the returned optional is filled before
 * dereferencing it, then compare fields. Three outcomes are kept apart: a filled optional for an
 * object, an empty one for a literal null, and an exception for a body of the wrong shape. The
 * closing tests cover opcode values and the input snapshot constructor instead of JSON.
 */
#include "engine/core/Console.h"
#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/Data/InputSnapshot.h"
#include "game/match/Protocol/Data/WorldSnapshotData.h"
#include "game/match/Protocol/JsonBody.h"
#include "game/match/Protocol/MatchData.h"
#include "game/match/Protocol/MatchEvents/MatchEndedData.h"
#include "game/match/Protocol/MatchEvents/MatchStartedData.h"
#include "game/match/Protocol/MatchEvents/PlayerAttackedData.h"
#include "game/match/Protocol/MatchEvents/PlayerDiedData.h"
#include "game/match/Protocol/MatchEvents/PlayerJoinedData.h"
#include "game/match/Protocol/MatchEvents/PlayerLeftData.h"
#include "game/match/Protocol/OpCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Network::ReadJsonBody;
using Network::Data::ClientInputData;
using Network::Data::DeltaUpdateData;
using Network::Data::WorldSnapshotData;

// The whole string is compared, so key order, the lack of spaces and the presence of false flags
// are all part of the contract. Reordering fields in the writer fails here even though the JSON
// would mean the same.
TEST(ClientInputJson, IsOneCompactObjectInFieldOrder) {
    ClientInputData input;
    input.sequence_number = 42;
    input.input = {0.6f, -0.8f};
    input.is_running = true;
    EXPECT_EQ(input.ToJson(),
              R"({"sequence_number":42,"input":{"x":0.6,"y":-0.8},"is_running":true,"is_attacking":false,)"
              R"("is_using":false,"is_working":false})");
}

// Nothing is omitted for being at its default. A float zero keeps its decimal part (0.0), while
// the integer sequence number is a bare 0.
TEST(ClientInputJson, FreshRecordWritesZerosAndFalseFlags) {
    EXPECT_EQ(ClientInputData{}.ToJson(),
              R"({"sequence_number":0,"input":{"x":0.0,"y":0.0},"is_running":false,"is_attacking":false,)"
              R"("is_using":false,"is_working":false})");
}

// 32-bit floats are written as their own shortest text, not as the widened double's.
TEST(ClientInputJson, FloatsUseTheirShortestText) {
    // Widened to double, 0.1f would print as 0.10000000149011612, whereas the expected text is
    // 0.1. The later rows cover a whole number that keeps its ".0", the largest finite float, and
    // a small value whose exponent is padded to two digits.
    const std::vector<std::pair<float, std::string>> cases{{0.1f, "0.1"},
                                                           {-0.7071068f, "-0.7071068"},
                                                           {1.0f, "1.0"},
                                                           {3.4028235e38f, "3.4028235e+38"},
                                                           {1e-7f, "1e-07"}};
    for (const auto& [value, text] : cases) {
        ClientInputData input;
        input.input = {value, 0.0f};
        // The comma after the number matters: without it, 0.1 would also be found as the start of
        // 0.10000000149011612 and the test could not tell the two apart.
        EXPECT_NE(input.ToJson().find("\"x\":" + text + ","), std::string::npos) << input.ToJson();
        // Exact equality is intended here, because the shortest text still has to identify one
        // particular float when it is parsed again.
        EXPECT_EQ(ClientInputData::FromJson(input.ToJson()).input.x, value);
    }
}

TEST(ClientInputJson, RoundTripsThroughFromJson) {
    ClientInputData input;
    // 4294967295 does not fit a signed 32-bit integer, so a reader or writer that passed through
    // one would be caught.
    input.sequence_number = std::numeric_limits<std::uint32_t>::max();
    input.input = {-0.31234567f, 0.9499f};
    // Two flags are set and two stay clear, so a reader that took a set flag from the key of a
    // clear one would be noticed.
    input.is_attacking = true;
    input.is_working = true;
    const ClientInputData read = ClientInputData::FromJson(input.ToJson());
    EXPECT_EQ(read.sequence_number, input.sequence_number);
    EXPECT_EQ(read.input, input.input);
    EXPECT_FALSE(read.is_running);
    EXPECT_TRUE(read.is_attacking);
    EXPECT_FALSE(read.is_using);
    EXPECT_TRUE(read.is_working);
}

TEST(DeltaUpdateJson, MissingPlayersReadAsNull) {
    // Two optionals are involved: the outer one says whether the body held a record at all, the
    // inner one whether it carried a player list. A missing key and an explicit null both leave
    // only the inner one empty.
    const auto update = ReadJsonBody<DeltaUpdateData>(std::string_view(R"({"timestamp":5})"));
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->timestamp, 5);
    EXPECT_FALSE(update->players.has_value());

    const auto explicitNull = ReadJsonBody<DeltaUpdateData>(std::string_view(R"({"players":null})"));
    ASSERT_TRUE(explicitNull.has_value());
    EXPECT_FALSE(explicitNull->players.has_value());
}

TEST(DeltaUpdateJson, MissingPlayerKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; parsing it as floating point would
    // give ...992. The nested "extra" object and the "unknown" key check that unrecognised content
    // is skipped at both levels.
    const auto update = ReadJsonBody<DeltaUpdateData>(std::string_view(
        R"({"timestamp":9007199254740993,"extra":{"deep":[1,2]},"players":[)"
        R"({"user_id":"u1","velocity":{"x":1.5},"is_running":true,"unknown":"x"},)"
        R"({"sequence_number":7,"position":{"x":-1,"y":2.5},"server_time":-3,"is_working":true}]})"));
    // ASSERT_TRUE leaves the test on failure, which keeps the indexing below from touching an
    // absent or short list.
    ASSERT_TRUE(update && update->players && update->players->size() == 2);
    EXPECT_EQ(update->timestamp, 9007199254740993);

    const auto& first = (*update->players)[0];
    EXPECT_EQ(first.user_id, "u1");
    EXPECT_EQ(first.sequence_number, 0u);
    EXPECT_EQ(first.position, Engine::Vector2(0.0f, 0.0f));
    // Only x was sent, so y keeps its default: defaults apply per coordinate, not just per vector.
    EXPECT_EQ(first.velocity, Engine::Vector2(1.5f, 0.0f));
    EXPECT_TRUE(first.is_running);
    EXPECT_EQ(first.server_time, 0);

    const auto& second = (*update->players)[1];
    // An absent id stays an empty optional and is not turned into an empty string, so callers can
    // tell the two apart.
    EXPECT_FALSE(second.user_id.has_value());
    EXPECT_EQ(second.sequence_number, 7u);
    EXPECT_EQ(second.position, Engine::Vector2(-1.0f, 2.5f));
    EXPECT_TRUE(second.is_working);
    EXPECT_EQ(second.server_time, -3);
}

TEST(DeltaUpdateJson, ToJsonReadsBackTheSameRecord) {
    DeltaUpdateData update;
    update.timestamp = -42;
    Network::Data::PlayerPositionUpdate player;
    // A non-ASCII id checks that UTF-8 text survives being written and read back.
    player.user_id = "игрок";
    player.sequence_number = 3;
    player.position = {0.1f, 0.2f};
    player.velocity = {-5.0f, 0.3f};
    player.is_using = true;
    player.server_time = 11;
    // The second player is left at its defaults so that the missing user_id also has to survive
    // the round trip.
    update.players = std::vector{player, Network::Data::PlayerPositionUpdate{}};

    // The string returned by ToJson lives until the end of this full expression, so the view stays
    // valid while it is parsed. Keeping the view in a variable of its own first would leave it
    // dangling.
    const auto read = ReadJsonBody<DeltaUpdateData>(std::string_view(update.ToJson()));
    ASSERT_TRUE(read && read->players && read->players->size() == 2);
    EXPECT_EQ(read->timestamp, -42);
    const auto& first = read->players->front();
    EXPECT_EQ(first.user_id, "игрок");
    EXPECT_EQ(first.position, player.position);
    EXPECT_EQ(first.velocity, player.velocity);
    EXPECT_TRUE(first.is_using);
    EXPECT_EQ(first.server_time, 11);
    EXPECT_FALSE(read->players->back().user_id.has_value());

    // An empty player list optional is written as null, not dropped, and the reader accepts that
    // form as no list.
    EXPECT_EQ(DeltaUpdateData{}.ToJson(), R"({"timestamp":0,"players":null})");
}

TEST(WorldSnapshotJson, ReadsEveryField) {
    const auto snapshot = ReadJsonBody<WorldSnapshotData>(std::string_view(
        R"({"match_id":"m","game_state":"running","player_count":1,"tick":12,"timestamp":13,"players":[)"
        R"({"user_id":"a","username":"Anna","position":{"x":1,"y":2},"health":75.5,"weapon_type":2,)"
        R"("is_running":false,"is_attacking":true,"is_using":false,"is_working":true}]})"));
    ASSERT_TRUE(snapshot && snapshot->players && snapshot->players->size() == 1);
    EXPECT_EQ(snapshot->match_id, "m");
    EXPECT_EQ(snapshot->game_state, "running");
    EXPECT_EQ(snapshot->player_count, 1);
    EXPECT_EQ(snapshot->tick, 12);
    EXPECT_EQ(snapshot->timestamp, 13);
    const auto& player = snapshot->players->front();
    EXPECT_EQ(player.user_id, "a");
    EXPECT_EQ(player.username, "Anna");
    EXPECT_EQ(player.position, Engine::Vector2(1.0f, 2.0f));
    // 75.5 has an exact binary form, so comparing with == involves no rounding.
    EXPECT_EQ(player.health, 75.5f);
    EXPECT_EQ(player.weapon_type, 2);
    EXPECT_TRUE(player.is_attacking && player.is_working && !player.is_running && !player.is_using);

    // Sends the record through its own writer, which shows that the keys of ToJson match those the
    // reader looks for, including the nested player list.
    const auto back = ReadJsonBody<WorldSnapshotData>(std::string_view(snapshot->ToJson()));
    ASSERT_TRUE(back && back->players && back->players->size() == 1);
    EXPECT_EQ(back->players->front().health, 75.5f);
    EXPECT_EQ(back->tick, 12);
}

TEST(MatchRecordJson, LiteralNullGivesNoRecord) {
    EXPECT_FALSE(ReadJsonBody<DeltaUpdateData>(std::string_view("null")).has_value());
    // Whitespace around the literal does not change the outcome.
    EXPECT_FALSE(ReadJsonBody<WorldSnapshotData>(std::string_view(" null ")).has_value());
    EXPECT_FALSE(ReadJsonBody<Network::MatchEvents::PlayerJoinedData>(std::string_view("null")).has_value());
    // Uses the byte span form of the call. The vector holds four bytes and no terminating zero, so
    // the length has to come from the span.
    const std::vector<std::uint8_t> body{'n', 'u', 'l', 'l'};
    EXPECT_FALSE(ReadJsonBody<DeltaUpdateData>(std::span<const std::uint8_t>(body)).has_value());
}

// One malformed body and its label. GoogleTest uses the label as part of the test name, so each
// must be unique and contain only letters, digits and underscores.
struct BadBody {
    std::string name;
    std::string text;
};

class MalformedJsonBodyTest : public ::testing::TestWithParam<BadBody> {};

TEST_P(MalformedJsonBodyTest, FailsToDecode) {
    // Only the std::exception base is required, so the decoder may change its concrete exception
    // type without breaking these cases.
    EXPECT_THROW(ReadJsonBody<DeltaUpdateData>(std::string_view(GetParam().text)), std::exception);
}

// Out-of-range numbers must be refused, not wrapped: 4294967296 is 2^32 and would become sequence
// 0, and 18446744073709551615 is 2^64 - 1 and would become timestamp -1. InvalidUtf8 uses an
// ordinary literal because \xFF is not an escape inside a raw string.
INSTANTIATE_TEST_SUITE_P(
    Bodies, MalformedJsonBodyTest,
    ::testing::Values(BadBody{"NotJson", "{\"timestamp\":"}, BadBody{"Empty", ""},
                      BadBody{"TrailingGarbage", "{} x"}, BadBody{"NotAnObject", "[1,2]"},
                      BadBody{"NumberBody", "12"}, BadBody{"StringTimestamp", R"({"timestamp":"12"})"},
                      BadBody{"FractionalTimestamp", R"({"timestamp":1.5})"},
                      BadBody{"TimestampTooLarge", R"({"timestamp":18446744073709551615})"},
                      BadBody{"PlayersAsObject", R"({"players":{}})"},
                      BadBody{"NullPlayer", R"({"players":[null]})"},
                      BadBody{"PlayerAsNumber", R"({"players":[3]})"},
                      BadBody{"NegativeSequence", R"({"players":[{"sequence_number":-1}]})"},
                      BadBody{"SequenceTooLarge", R"({"players":[{"sequence_number":4294967296}]})"},
                      BadBody{"FlagAsNumber", R"({"players":[{"is_running":1}]})"},
                      BadBody{"PositionAsNumber", R"({"players":[{"position":1}]})"},
                      BadBody{"CoordinateAsString", R"({"players":[{"position":{"x":"1"}}]})"},
                      BadBody{"IdAsNumber", R"({"players":[{"user_id":5}]})"},
                      BadBody{"InvalidUtf8", "{\"players\":[{\"user_id\":\"\xFF\"}]}"}),
    [](const ::testing::TestParamInfo<BadBody>& paramInfo) { return paramInfo.param.name; });

TEST(MatchRecordJson, IntegralFloatsNullsAndHugeFloatsAreAccepted) {
    // The lenient side of the number rules: 1e3 reads as 1000 and 4.0 as 4 because their values
    // are whole, while 1.5 is refused in the malformed cases. A null for a field that is not
    // optional leaves its default.
    const auto update = ReadJsonBody<DeltaUpdateData>(std::string_view(
        R"({"timestamp":1e3,"players":[{"sequence_number":4.0,"position":null,"is_using":null}]})"));
    ASSERT_TRUE(update && update->players && update->players->size() == 1);
    EXPECT_EQ(update->timestamp, 1000);
    EXPECT_EQ(update->players->front().sequence_number, 4u);
    EXPECT_EQ(update->players->front().position, Engine::Vector2());

    // Both numbers fit a double but exceed the largest float, about 3.4e38. They become infinities
    // with their sign kept instead of raising an exception, so code that uses positions can
    // receive non-finite coordinates.
    const auto huge = ReadJsonBody<DeltaUpdateData>(
        std::string_view(R"({"players":[{"position":{"x":1e300,"y":-1e39}}]})"));
    ASSERT_TRUE(huge && huge->players && huge->players->size() == 1);
    EXPECT_EQ(huge->players->front().position.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(huge->players->front().position.y, -std::numeric_limits<float>::infinity());
}

TEST(MatchEventJson, EachRecordReadsItsKeys) {
    using namespace Network::MatchEvents;
    // The extra key and the Cyrillic name check that events follow the same rules as the snapshot
    // records.
    const auto joined = ReadJsonBody<PlayerJoinedData>(std::string_view(
        R"({"user_id":"u","username":"Иван","position":{"x":3,"y":-4},"timestamp":8,"extra":true})"));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->user_id, "u");
    EXPECT_EQ(joined->username, "Иван");
    EXPECT_EQ(joined->position, Engine::Vector2(3.0f, -4.0f));
    EXPECT_EQ(joined->timestamp, 8);

    const auto left = ReadJsonBody<PlayerLeftData>(std::string_view(R"({"user_id":"gone","timestamp":1})"));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->user_id, "gone");

    const auto attacked = ReadJsonBody<PlayerAttackedData>(std::string_view(
        R"({"user_id":"a","target_position":{"x":1,"y":2},"weapon_type":3,"damage":12.5,"timestamp":4})"));
    ASSERT_TRUE(attacked);
    EXPECT_EQ(attacked->target_position, Engine::Vector2(1.0f, 2.0f));
    EXPECT_EQ(attacked->weapon_type, 3);
    EXPECT_EQ(attacked->damage, 12.5f);

    // No timestamp is sent, so it must read as 0 and not make the event fail.
    const auto died = ReadJsonBody<PlayerDiedData>(std::string_view(R"({"user_id":"v","killer_id":"k"})"));
    ASSERT_TRUE(died);
    EXPECT_EQ(died->killer_id, "k");
    EXPECT_EQ(died->timestamp, 0);

    const auto started = ReadJsonBody<MatchStartedData>(std::string_view(R"({"match_id":"m1"})"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->match_id, "m1");

    // A null winner leaves just that member empty; the event itself is still delivered.
    const auto ended =
        ReadJsonBody<MatchEndedData>(std::string_view(R"({"match_id":"m1","winner_id":null})"));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->match_id, "m1");
    EXPECT_FALSE(ended->winner_id.has_value());

    // A vector has to be an object with x and y, so the array form is an error and not a
    // shorthand.
    EXPECT_THROW(ReadJsonBody<PlayerJoinedData>(std::string_view(R"({"position":[1,2]})")), std::exception);
}

TEST(MatchDataTest, FirstConstructorGivesTheDefaults) {
    // The creation time cannot be predicted, so it is bracketed between a clock reading taken
    // before construction and one taken after.
    const auto before = std::chrono::system_clock::now();
    const Network::MatchData match;
    EXPECT_EQ(match.MatchId, "");
    EXPECT_EQ(match.MapName, "");
    EXPECT_EQ(match.MaxPlayers, 4);
    EXPECT_EQ(match.CurrentPlayers, 0);
    EXPECT_TRUE(match.PlayerIds.empty());
    EXPECT_TRUE(match.IsActive);
    EXPECT_FALSE(match.GameState.has_value());
    EXPECT_FALSE(match.GameMode.has_value());
    EXPECT_GE(match.CreatedAt, before);
    EXPECT_LE(match.CreatedAt, std::chrono::system_clock::now());
}

TEST(MatchDataTest, SecondConstructorSetsItsThreeMembers) {
    // A limit of 0 is passed on purpose: it must be stored as given and not replaced by the
    // default of 4.
    const Network::MatchData match("m-1", "forest", 0);
    EXPECT_EQ(match.MatchId, "m-1");
    EXPECT_EQ(match.MapName, "forest");
    EXPECT_EQ(match.MaxPlayers, 0);
    EXPECT_TRUE(match.IsActive);
    EXPECT_TRUE(match.PlayerIds.empty());
}

TEST(MatchDataTest, ReadsTheJsonKeys) {
    // Reading uses snake_case keys. The trailing "MatchId" matches the C++ member name but counts
    // as an unknown key, so it must not overwrite "abc".
    const auto match = ReadJsonBody<Network::MatchData>(std::string_view(
        R"({"match_id":"abc","map_name":"raid_1","max_players":8,"current_players":2,"player_ids":["p1","p2"],)"
        R"("created_at":"2024-05-01T12:30:15.250Z","is_active":false,"game_state":"lobby","game_mode":"pvp",)"
        R"("MatchId":"ignored"})"));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->MatchId, "abc");
    EXPECT_EQ(match->MapName, "raid_1");
    EXPECT_EQ(match->MaxPlayers, 8);
    EXPECT_EQ(match->CurrentPlayers, 2);
    EXPECT_EQ(match->PlayerIds, (std::vector<std::string>{"p1", "p2"}));
    EXPECT_FALSE(match->IsActive);
    EXPECT_EQ(match->GameState, "lobby");
    EXPECT_EQ(match->GameMode, "pvp");
    using namespace std::chrono;
    // The fraction .250 has to arrive as 250 milliseconds, so the reader may not cut the time to
    // whole seconds.
    EXPECT_EQ(match->CreatedAt,
              sys_days{year{2024} / May / 1} + hours{12} + minutes{30} + seconds{15} + milliseconds{250});
}

TEST(MatchDataTest, CreatedAtHonoursTheUtcOffset) {
    using namespace std::chrono;
    // All four texts name this instant. 01:00 at +03:00 is 22:00 UTC on the previous day, and
    // 20:00 at -0200 is also 22:00 UTC. A text without an offset is taken as UTC, and a space may
    // replace the T.
    const auto expected = sys_days{year{2023} / December / 31} + hours{22};
    for (const char* text : {"2024-01-01T01:00:00+03:00", "2023-12-31T20:00:00-0200", "2023-12-31 22:00:00",
                             "2023-12-31T22:00:00.000000000Z"}) {
        const auto match = ReadJsonBody<Network::MatchData>("{\"created_at\":\"" + std::string(text) + "\"}");
        ASSERT_TRUE(match) << text;
        EXPECT_EQ(match->CreatedAt, expected) << text;
    }
    // Each text breaks one rule: a day that does not exist even in a leap year, no date at all, a
    // date without a time, and an hour past the end of the day.
    for (const char* text : {"2024-02-30T00:00:00Z", "yesterday", "2024-01-01", "2024-01-01T25:00:00Z"}) {
        EXPECT_THROW(ReadJsonBody<Network::MatchData>("{\"created_at\":\"" + std::string(text) + "\"}"),
                     std::exception)
            << text;
    }
}

TEST(MatchDataTest, NullIdListReadsAsEmpty) {
    // The id list is a plain vector, so null has no separate meaning here, unlike the optional
    // player list of DeltaUpdateData.
    const auto match = ReadJsonBody<Network::MatchData>(std::string_view(R"({"player_ids":null})"));
    ASSERT_TRUE(match);
    EXPECT_TRUE(match->PlayerIds.empty());
}

TEST(MatchDataTest, ToJsonWritesMemberNamesWithoutCreatedAt) {
    Network::MatchData match("m", "map", 4);
    match.PlayerIds = {"a"};
    // Writing uses the C++ member names while reading expects snake_case, so this output is not
    // meant to be fed back into FromJson. CreatedAt is left out, and the empty optionals appear as
    // null.
    EXPECT_EQ(match.ToJson(),
              R"({"MatchId":"m","MapName":"map","MaxPlayers":4,"CurrentPlayers":0,"PlayerIds":["a"],)"
              R"("IsActive":true,"GameState":null,"GameMode":null})");
}

TEST(MatchDataTest, FromJsonFailureWritesTwoErrorsAndGivesDefaults) {
    // The capture has to exist before FromJson runs in order to record its lines. Unlike
    // ReadJsonBody, FromJson does not let the failure escape: it reports it and returns a default
    // record.
    Engine::ConsoleCapture console;
    const Network::MatchData match = Network::MatchData::FromJson(R"({"max_players":"many"})");
    EXPECT_EQ(match.MaxPlayers, 4);
    EXPECT_EQ(match.MatchId, "");
    const auto lines = console.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, Engine::ConsoleLevel::Error);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The rest of the line is free text that merely has to name the offending key.
    EXPECT_EQ(lines[0].text.rfind("[MatchData] Ошибка десериализации: ", 0), 0u) << lines[0].text;
    EXPECT_NE(lines[0].text.find("max_players"), std::string::npos);
    EXPECT_EQ(lines[1].text, R"([MatchData] JSON: {"max_players":"many"})");

    // Drops the two error lines so that the check below proves a successful read prints nothing.
    console.Clear();
    EXPECT_EQ(Network::MatchData::FromJson(R"({"match_id":"x"})").MatchId, "x");
    EXPECT_TRUE(console.Lines().empty());
}

TEST(OpCodesTest, ValuesAreTheWireNumbers) {
    // Compile-time checks: renumbering one of these opcodes stops the build before any test runs.
    static_assert(Network::OpCodes::DELTA_UPDATE == 12);
    static_assert(Network::OpCodes::WORLD_SNAPSHOT == 23);
    static_assert(Network::OpCodes::CLIENT_INPUT == 100);
    static_assert(Network::OpCodes::CLIENT_PICKUP_ITEM == 110);
    const std::int64_t wire = 24;  // the socket carries 64-bit opcodes
    EXPECT_EQ(wire, Network::OpCodes::CONTAINER_CONTENTS);
}

TEST(InputSnapshotTest, ConstructorTakesAllFiveFields) {
    // Declaring the snapshot constexpr also requires the constructor to stay usable in constant
    // expressions, which the static_assert below depends on.
    constexpr Network::Data::InputSnapshot snapshot(5, {1.0f, 0.0f}, true, {2.0f, 3.0f}, 0.25f);
    static_assert(snapshot.sequenceNumber == 5 && snapshot.isRunning && snapshot.timestamp == 0.25f);
    EXPECT_EQ(snapshot.position, Engine::Vector2(2.0f, 3.0f));
}

}  // namespace
