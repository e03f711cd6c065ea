// The match loop driven tick by tick, without a timer or a socket.
#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/MatchRegistry.h"
#include "devserver/gameserver/RaidMatch.h"
#include "engine/core/Base64.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using namespace Devserver::Nakama;
using Json = nlohmann::json;

// Stands in for a socket: Send runs inside the match's own call, so a test can look at the
// messages as soon as Join or Tick returns. Text that is not JSON throws right there.
class RecordingPeer final : public IRealtimePeer {
public:
    void Send(std::string envelopeText) override { messages.push_back(Json::parse(envelopeText)); }
    // Bodies of the match messages with this op code, oldest first.
    std::vector<Json> Bodies(std::int64_t opCode) const {
        std::vector<Json> bodies;
        for (const Json& message : messages) {
            // The envelope carries the op code as a decimal string, and the body is JSON text
            // inside Base64, hence the two conversions. Replies and presence events have no
            // match_data and are passed over.
            if (message.contains("match_data") &&
                message["match_data"].value("op_code", "") == std::to_string(opCode)) {
                bodies.push_back(
                    Json::parse(*Engine::Base64::DecodeToString(message["match_data"].value("data", ""))));
            }
        }
        return bodies;
    }
    std::vector<Json> messages;
};

// A match with one player at (1, 1), moved on by calls to Tick; no test runs the io_context. At 10
// ticks a second a walking step is 2.0 / 10 = 0.2 and a running step 0.4, and the snapshot
// interval is 10 ticks. The expected positions below follow from these numbers.
class RaidMatchLoop : public ::testing::Test {
protected:
    void SetUp() override {
        MatchSettings settings;
        settings.matchId = "6f1c3c2a-0000-4000-8000-000000000001.nakama";
        settings.locationSlug = "forest";
        settings.tickRate = 10.0;
        settings.snapshotIntervalSeconds = 1.0;
        settings.walkingSpeed = 2.0;
        settings.runningSpeed = 4.0;
        settings.spawnPoints = {{1.0, 1.0}};
        match = std::make_shared<RaidMatch>(context, settings, [](const std::string&) {});
        // Join returns an error or nothing, so false means success. The last argument is the cid
        // of the reply.
        ASSERT_FALSE(match->Join({"user-a", "session-a", "a", {}, peer}, "1"));
    }

    // Delivers an input as if it came from the player's session. Its effect shows after the next
    // Tick, which also sends the delta update that the tests read.
    void Input(std::uint32_t sequence, double x, double y, bool running = false) {
        match->ReceiveData(
            "session-a", MatchOpCode::CLIENT_INPUT,
            Json{{"sequence_number", sequence}, {"input", {{"x", x}, {"y", y}}}, {"is_running", running}}
                .dump());
    }
    // Needs at least one Tick before it, since back() on an empty list is undefined. Entry 0 is
    // the player as long as nobody else has joined.
    Json LastDeltaEntry() const { return peer->Bodies(MatchOpCode::DELTA_UPDATE).back()["players"][0]; }

    boost::asio::io_context context;
    std::shared_ptr<RecordingPeer> peer = std::make_shared<RecordingPeer>();
    std::shared_ptr<RaidMatch> match;
};

TEST_F(RaidMatchLoop, LatestInputSteersUntilTheNextOneAndGoesStaleAfterHalfASecond) {
    Input(1, 0.0, 1.0);
    match->Tick();
    EXPECT_DOUBLE_EQ(LastDeltaEntry()["position"]["y"].get<double>(), 1.2);
    match->Tick();  // no new input: the last one still steers, as the client keeps moving between sends
    EXPECT_DOUBLE_EQ(LastDeltaEntry()["position"]["y"].get<double>(), 1.4);
    EXPECT_EQ(LastDeltaEntry()["sequence_number"], 1);
    // Twelve ticks in all: the first six move the player from 1.0 to 2.2, the other six leave it
    // there with zero velocity.
    for (int i = 0; i < 10; ++i) {
        match->Tick();
    }
    EXPECT_DOUBLE_EQ(LastDeltaEntry()["position"]["y"].get<double>(), 1.0 + 0.2 * 6)
        << "five more ticks (half a second) count, then the input is stale";
    EXPECT_EQ(LastDeltaEntry()["velocity"], (Json{{"x", 0.0}, {"y", 0.0}}));
}

// The first input is replaced before a tick uses it, so x stays at 1.0; the second runs down one
// step, 1.0 - 0.4 = 0.6. Acknowledging 2 covers both.
TEST_F(RaidMatchLoop, InputsOfOneTickAreAllAcknowledgedAndTheNewestCounts) {
    Input(1, 1.0, 0.0);
    Input(2, 0.0, -1.0, true);
    match->Tick();
    EXPECT_EQ(LastDeltaEntry()["sequence_number"], 2);
    EXPECT_DOUBLE_EQ(LastDeltaEntry()["position"]["x"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(LastDeltaEntry()["position"]["y"].get<double>(), 0.6);
    EXPECT_EQ(LastDeltaEntry()["is_running"], true);
}

TEST_F(RaidMatchLoop, TinyDirectionsAndUnreadableInputsDoNotMove) {
    Input(1, 0.05, 0.05);  // squared length 0.005: below the client's dead zone
    match->Tick();
    EXPECT_EQ(LastDeltaEntry()["position"], (Json{{"x", 1.0}, {"y", 1.0}}));
    // 1e400 is beyond the range of a double. The match has to take the message without throwing
    // and leave the player where it is.
    match->ReceiveData("session-a", MatchOpCode::CLIENT_INPUT,
                       R"({"sequence_number":2,"input":{"x":1e400,"y":0}})");
    match->Tick();
    EXPECT_EQ(LastDeltaEntry()["position"], (Json{{"x", 1.0}, {"y", 1.0}}));
}

TEST_F(RaidMatchLoop, SendsTheJoinersSnapshotBeforeTheJoinReplyAndThenOncePerInterval) {
    // As a real server's match handler: what the join makes the match send comes before the reply.
    ASSERT_FALSE(peer->messages.empty());
    EXPECT_EQ(peer->messages.back().value("cid", ""), "1");
    EXPECT_TRUE(peer->messages.back().contains("match"));
    EXPECT_EQ(peer->Bodies(MatchOpCode::WORLD_SNAPSHOT).size(), 1u);
    // Ten ticks fill the interval of 1.0 second once: the joiner's snapshot plus one makes two,
    // next to one delta update per tick.
    for (int i = 0; i < 10; ++i) {
        match->Tick();
    }
    EXPECT_EQ(peer->Bodies(MatchOpCode::WORLD_SNAPSHOT).size(), 2u);
    EXPECT_EQ(peer->Bodies(MatchOpCode::DELTA_UPDATE).size(), 10u);
}

TEST_F(RaidMatchLoop, ASecondPlayersArrivalReachesTheFirstBeforeTheSecondHasItsReply) {
    auto second = std::make_shared<RecordingPeer>();
    ASSERT_FALSE(match->Join({"user-b", "session-b", "b", {}, second}, "7"));
    // Exactly one, so the first player got no such message about its own arrival. The newcomer's
    // snapshot, in contrast, includes the newcomer, which gives two players.
    EXPECT_EQ(peer->Bodies(MatchOpCode::PLAYER_JOINED).size(), 1u);
    EXPECT_EQ(second->messages.back().value("cid", ""), "7");
    ASSERT_EQ(second->Bodies(MatchOpCode::WORLD_SNAPSHOT).size(), 1u);
    EXPECT_EQ(second->Bodies(MatchOpCode::WORLD_SNAPSHOT)[0]["players"].size(), 2u);
}

TEST_F(RaidMatchLoop, FullMatchRefusesAJoin) {
    MatchSettings settings;
    settings.matchId = "6f1c3c2a-0000-4000-8000-000000000002.nakama";
    settings.maxPlayers = 1;
    const auto small = std::make_shared<RaidMatch>(context, settings, [](const std::string&) {});
    const auto other = std::make_shared<RecordingPeer>();
    ASSERT_FALSE(small->Join({"user-a", "session-a", "a", {}, peer}, "1"));
    const auto refused = small->Join({"user-b", "session-b", "b", {}, other}, "2");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 5);
    EXPECT_TRUE(other->messages.empty());
}

TEST_F(RaidMatchLoop, AServerOnlyWallStopsThePlayerWhichSlidesAlongIt) {
    // The player (half side 0.3) stands at (1, 1); the wall's left face is at x = 2.
    match->AddWall({2.0, -5.0, 1.0, 10.0});
    Input(1, 1.0, 0.0);
    // Steps of 0.2 give 1.2, 1.4 and 1.6, and the fourth is cut at 2.0 - 0.3 = 1.7. Six ticks are
    // as many as one input lasts, so the zero velocity of the sixth comes from the wall and not
    // from a stale input.
    for (int i = 0; i < 6; ++i) {
        match->Tick();
    }
    EXPECT_DOUBLE_EQ(LastDeltaEntry()["position"]["x"].get<double>(), 1.7);
    EXPECT_EQ(LastDeltaEntry()["velocity"], (Json{{"x", 0.0}, {"y", 0.0}})) << "held by the wall";
    EXPECT_EQ(LastDeltaEntry()["sequence_number"], 1);

    // Scales the diagonal to length 1. Only the part along the face is left: 0.2 * 0.707 = 0.141
    // upwards in one tick.
    const double norm = 1.0 / std::sqrt(2.0);
    Input(2, norm, norm);  // into the wall and up: it slides along the face
    match->Tick();
    EXPECT_DOUBLE_EQ(LastDeltaEntry()["position"]["x"].get<double>(), 1.7);
    EXPECT_NEAR(LastDeltaEntry()["position"]["y"].get<double>(), 1.0 + 0.2 * norm, 1e-9);
    EXPECT_NEAR(LastDeltaEntry()["velocity"]["y"].get<double>(), 2.0 * norm, 1e-9);
}

}  // namespace

namespace {

// A 4 x 3 map whose collision layer has a cell at column 2 of the top row and the whole bottom row.
constexpr const char* SMALL_MAP = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="3"
     tilewidth="32" tileheight="32" infinite="0" nextlayerid="3" nextobjectid="1">
 <tileset firstgid="1" name="walls" tilewidth="32" tileheight="32" tilecount="1" columns="1"/>
 <layer id="1" name="ground" width="4" height="3">
  <data encoding="csv">1,1,1,1,1,1,1,1,1,1,1,1</data>
 </layer>
 <layer id="2" name="Collision" width="4" height="3" visible="0">
  <data encoding="csv">0,0,1,0,0,0,0,0,1,1,1,1</data>
 </layer>
</map>
)";

// Matches whose walls come from a map file, with folder and file named after the location slug.
// The registry is built before SetUp writes the file, so these tests rely on the map being read no
// sooner than ForLocation.
class MapWallsOfALocation : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(maps.Path() / "yard");
        std::ofstream(maps.Path() / "yard" / "yard.tmx") << SMALL_MAP;
    }

    // The player's position after walking in a direction long enough to cross the whole map.
    Json WalkFromSpawn(const std::string& slug, double x, double y) {
        const auto match = registry.ForLocation(slug);
        EXPECT_FALSE(match->Join({"user-a", "session-a", "a", {}, peer}, "1"));
        // A fresh input before each tick keeps the direction from going stale.
        for (int i = 1; i <= 400; ++i) {
            match->ReceiveData(
                "session-a", MatchOpCode::CLIENT_INPUT,
                Json{{"sequence_number", i}, {"input", {{"x", x}, {"y", y}}}, {"is_running", false}}.dump());
            match->Tick();
        }
        match->StopTicking();
        return peer->Bodies(MatchOpCode::DELTA_UPDATE).back()["players"][0]["position"];
    }

    // Members are built in this order, and registry takes the folder, the context, the documents
    // and, through its log callback, logLines; it has to stay below them.
    TestSupport::TempFolder maps;
    boost::asio::io_context context;
    ConfigDocuments configs = ConfigDocuments::Load(Devserver::GameServerSettings::DefaultConfigDirectory());
    std::vector<std::string> logLines;
    MatchRegistry registry{
        context,    configs, "nakama", 1.0, [this](const std::string& line) { logLines.push_back(line); },
        maps.Path()};
    std::shared_ptr<RecordingPeer> peer = std::make_shared<RecordingPeer>();
};

// The player's box reaches 0.3 to either side of y = 0 and so meets the cell, which holds it at 2
// - 0.3 = 1.7. The ground layer is filled throughout and does not block the way there.
TEST_F(MapWallsOfALocation, ThePlayerStopsAtTheFaceOfACollisionCell) {
    // The first player spawns at (0, 0), on the top row's lower edge; the cell at column 2 spans x 2..3.
    const Json position = WalkFromSpawn("yard", 1.0, 0.0);
    EXPECT_DOUBLE_EQ(position["x"].get<double>(), 1.7);
    EXPECT_DOUBLE_EQ(position["y"].get<double>(), 0.0);
}

TEST_F(MapWallsOfALocation, RowsCountDownwardsFromTheMapsTopEdge) {
    // The bottom row (Tiled row 2) spans y -3..-2: walking down from y = 0 stops 0.3 above it.
    const Json position = WalkFromSpawn("yard", 0.0, -1.0);
    EXPECT_DOUBLE_EQ(position["x"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(position["y"].get<double>(), -1.7);
}

TEST_F(MapWallsOfALocation, ALocationWithoutAMapHasNoWallsAndSaysSo) {
    const Json position = WalkFromSpawn("nowhere", 1.0, 0.0);
    // Past x = 3, the far side of the cell that stops the player on the yard map.
    EXPECT_GT(position["x"].get<double>(), 3.0);
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& line) {
                                return line.find("nowhere has no map walls") != std::string::npos;
                            }),
              1);
}

}  // namespace
