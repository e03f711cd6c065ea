/*
 * Plays a game client against a running server: accounts are made over HTTP, then the tests open
 * WebSockets, send envelopes and check what comes back. The Realtime fixture holds the path they
 * share: NewPlayer gets a token, Connect opens the socket, Join enters a match and SendData sends
 * a match message. The server works on its own thread, so tests read until an awaited message
 * arrives, or poll where none is sent. Two derived fixtures change the settings before the server
 * starts: one records the raid sessions that were left, the other switches on the binary protocol.
 */
#include "devserver/gameserver/Encoding.h"
#include "engine/core/Base64.h"
#include "tests/devserver/gameserver/GameServerFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace DevserverTests {
namespace {

using Json = nlohmann::json;

// Op codes of messages the server sends, written out here so that renumbering them on the server
// fails a test. The client's own codes stand in the calls to SendData: 100 for input, 102 to open
// a container, 110 to take an item.
constexpr std::int64_t PLAYER_JOINED = 10;
constexpr std::int64_t PLAYER_LEFT = 11;
constexpr std::int64_t DELTA_UPDATE = 12;
constexpr std::int64_t WORLD_SNAPSHOT = 23;
constexpr std::int64_t CONTAINER_CONTENTS = 24;
constexpr std::int64_t CONTAINER_UPDATED = 25;

const ContentFacts& Content() {
    return ContentFacts::Get();
}
const std::string& FirstMap() {
    return Content().mapIds.at(0);
}
const std::string& SecondMap() {
    return Content().mapIds.at(1);
}

struct Player {
    std::string token;
    std::string userId;
};

class Realtime : public GameServerFixture {
protected:
    Player NewPlayer(const std::string& device, const std::string& username) {
        Player player;
        player.token = SignIn(device, username);
        // The account's id is taken from the token itself: the middle one of its parts, separated
        // by dots, is Base64 of a JSON object with uid. For aaa.bbb.ccc, first is 3 and second is
        // 7, so substr(4, 3) gives bbb.
        const auto first = player.token.find('.');
        const auto second = player.token.find('.', first + 1);
        player.userId = Json::parse(
            *Engine::Base64::DecodeToString(player.token.substr(first + 1, second - first - 1)))["uid"];
        return player;
    }

    // With status=true a session first hears of its own presence, so the default turns that off
    // for tests that take the first message with Read. A refused handshake is recorded as a
    // failure, but the socket is still returned.
    std::unique_ptr<TestSocket> Connect(const Player& player, const std::string& extra = "&status=false") {
        auto socket = std::make_unique<TestSocket>();
        EXPECT_TRUE(socket->Connect(port, "/ws?lang=en&token=" + player.token + extra));
        return socket;
    }

    // Joins and returns the reply envelope.
    static Json Join(TestSocket& socket, const std::string& matchId, const std::string& cid = "1") {
        // The session_id "s" in the metadata is the raid session that the RaidLeaveReports test
        // expects back.
        socket.SendText(
            Json{{"cid", cid},
                 {"match_join",
                  {{"match_id", matchId}, {"metadata", {{"session_token", "t"}, {"session_id", "s"}}}}}}
                .dump());
        // Presence events and match messages may come before the reply, so the cid picks it out; a
        // second join on the same socket passes another one. When no reply comes the result is
        // null, and the callers' contains("match") is false.
        return socket.ReadUntil([&](const Json& m) { return m.value("cid", "") == cid; });
    }

    // Carries JSON and binary bodies alike, since Base64 makes either fit into the JSON envelope.
    // There is no cid and no reply is awaited; the effect shows in later match messages.
    static void SendData(TestSocket& socket, const std::string& matchId, std::int64_t opCode,
                         const std::string& bytes) {
        socket.SendText(Json{{"match_data_send",
                              {{"match_id", matchId},
                               {"op_code", std::to_string(opCode)},
                               {"data", Engine::Base64::Encode(bytes)}}}}
                            .dump());
    }

    static std::string InputJson(std::uint32_t sequence, double x, double y, bool running,
                                 bool attacking = false) {
        return Json{{"sequence_number", sequence}, {"input", {{"x", x}, {"y", y}}},
                    {"is_running", running},       {"is_attacking", attacking},
                    {"is_using", false},           {"is_working", false}}
            .dump();
    }

    static bool IsData(const Json& message, std::int64_t opCode) {
        return message.contains("match_data") &&
               message["match_data"].value("op_code", "") == std::to_string(opCode);
    }
    // Call it with a message that IsData accepts. A null message, which ReadUntil returns on a
    // timeout, makes the lookup throw and so ends the test. A body that is not Base64 becomes an
    // empty string.
    static std::string Bytes(const Json& message) {
        return Engine::Base64::DecodeToString(message["match_data"].value("data", "")).value_or("");
    }
    static Json Body(const Json& message) { return Json::parse(Bytes(message), nullptr, false); }

    // The first DELTA_UPDATE whose entry for the user acknowledges the sequence number; that entry.
    static Json DeltaEntryAcknowledging(TestSocket& socket, const std::string& userId,
                                        std::uint32_t sequence) {
        // Stays null when no such entry arrives in time, so callers check it before use.
        Json entry;
        socket.ReadUntil([&](const Json& m) {
            // Has to come first: Body looks up match_data, which replies and presence events lack.
            if (!IsData(m, DELTA_UPDATE)) {
                return false;
            }
            const Json body = Body(m);
            for (const auto& player : body["players"]) {
                // Later updates repeat the same sequence number until a newer input arrives. Being
                // the first one, this entry shows the player one step after the input took effect,
                // which the position checks depend on.
                if (player["user_id"] == userId && player["sequence_number"] == sequence) {
                    entry = player;
                    return true;
                }
            }
            return false;
        });
        return entry;
    }
};

TEST_F(Realtime, UpgradeNeedsAValidTokenAndTheJsonFormat) {
    const Player player = NewPlayer("device-ws-000001", "ws1");
    TestSocket noToken;
    EXPECT_FALSE(noToken.Connect(port, "/ws?lang=en"));
    EXPECT_EQ(noToken.HandshakeStatus(), 401);
    TestSocket badToken;
    EXPECT_FALSE(badToken.Connect(port, "/ws?token=abc"));
    EXPECT_EQ(badToken.HandshakeStatus(), 401);
    // The token is valid here, so the 400 is for the format alone; a missing and a malformed token
    // both give 401.
    TestSocket protobuf;
    EXPECT_FALSE(protobuf.Connect(port, "/ws?format=protobuf&token=" + player.token));
    EXPECT_EQ(protobuf.HandshakeStatus(), 400);
    TestSocket json;
    EXPECT_TRUE(json.Connect(port, "/ws?format=json&token=" + player.token));
}

TEST_F(Realtime, StatusSessionHearsItselfAndPingIsAnsweredWithTheSameCid) {
    const Player player = NewPlayer("device-ws-000002", "ws2");
    auto socket = Connect(player, "&status=true");
    const auto status = Json::parse(*socket->Read());
    EXPECT_EQ(status["status_presence_event"]["joins"][0]["user_id"], player.userId);
    socket->SendText(R"({"cid":"7","ping":{}})");
    EXPECT_EQ(Json::parse(*socket->Read()), (Json{{"cid", "7"}, {"pong", Json::object()}}));
}

// The name becomes part of the test's name, so it has to be unique and free of blanks and
// punctuation; the frame is sent as it stands.
struct ViolationCase {
    const char* name;
    std::string frame;
};

class RealtimeViolation : public Realtime, public ::testing::WithParamInterface<ViolationCase> {};

TEST_P(RealtimeViolation, ClosesTheSocket) {
    const Player player = NewPlayer("device-ws-000003", "ws3");
    auto socket = Connect(player);
    socket->SendText(GetParam().frame);
    // Whatever comes first (at most an error envelope), the server ends the session.
    for (int i = 0; i < 3 && socket->Read(std::chrono::seconds(3)); ++i) {
    }
    EXPECT_TRUE(socket->Closed()) << "the socket stayed open";
}

// The frames break different rules, for example a cid that is a number, or a match id given
// together with a token. The last argument names the cases, giving
// Frames/RealtimeViolation.ClosesTheSocket/NumericCid and the like.
INSTANTIATE_TEST_SUITE_P(
    Frames, RealtimeViolation,
    ::testing::Values(
        ViolationCase{"UnknownEnvelopeField", R"({"cid":"1","ping":{},"extra":1})"},
        ViolationCase{"NumericCid", R"({"cid":1,"ping":{}})"}, ViolationCase{"NoMessage", R"({"cid":"9"})"},
        ViolationCase{"TwoMessages", R"({"ping":{},"pong":{}})"}, ViolationCase{"NotJson", "hello"},
        ViolationCase{"UnknownFieldInMessage", R"({"cid":"2","match_join":{"match_id":"a.b","foo":1}})"},
        ViolationCase{"InvalidBase64",
                      R"({"match_data_send":{"match_id":"a.b","op_code":"100","data":"@@@"}})"},
        ViolationCase{"OpCodeNotANumber", R"({"match_data_send":{"match_id":"a.b","op_code":"seven"}})"},
        ViolationCase{"MetadataValueNotAString",
                      R"({"cid":"3","match_join":{"match_id":"a.b","metadata":{"k":1}}})"},
        ViolationCase{"MatchIdAndTokenBoth", R"({"cid":"3","match_join":{"match_id":"a.b","token":"t"}})"},
        ViolationCase{"ServerOnlyMessage", R"({"cid":"4","match_data":{"match_id":"a.b"}})"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Realtime, BinaryFrameOrOversizedMessageClosesTheSocket) {
    const Player player = NewPlayer("device-ws-000004", "ws4");
    auto binary = Connect(player);
    // The text is a valid ping, so the frame type is the only reason to close.
    binary->SendBinary(R"({"cid":"1","ping":{}})");
    EXPECT_FALSE(binary->Read());
    EXPECT_TRUE(binary->Closed());

    auto oversized = Connect(player);
    // A well-formed call that is too long because of its 5000 characters of payload. Just dropping
    // the connection would not pass: 1009 is the WebSocket close code for a message that is too
    // big.
    oversized->SendText(R"({"cid":"1","rpc":{"id":"get_config","payload":")" + std::string(5000, 'a') +
                        R"("}})");
    EXPECT_FALSE(oversized->Read());
    EXPECT_TRUE(oversized->Closed());
    EXPECT_EQ(oversized->CloseCode(), 1009);
}

TEST_F(Realtime, RpcOverTheSocketTakesAPlainPayload) {
    const Player player = NewPlayer("device-ws-000005", "ws5");
    auto socket = Connect(player);
    // The payload goes as a plain string here, while the HTTP helper Rpc encodes it twice. In the
    // reply it is JSON text inside a JSON string and needs a second parse.
    socket->SendText(R"({"cid":"2","rpc":{"id":"get_config","payload":"player_config"}})");
    const auto reply = Json::parse(*socket->Read());
    EXPECT_EQ(reply["cid"], "2");
    EXPECT_EQ(Json::parse(reply["rpc"]["payload"].get<std::string>())["playerWalkingSpeed"],
              Content().walkingSpeed);
    socket->SendText(R"({"cid":"3","rpc":{"id":"nope"}})");
    EXPECT_EQ(Json::parse(*socket->Read()),
              (Json{{"cid", "3"}, {"error", {{"code", 6}, {"message", "RPC function not found"}}}}));
}

TEST_F(Realtime, JoinSendsThePresenceEventAndASnapshotWithThePlayerBeforeTheMatchReply) {
    // As a real server: what the match sends on a join may come before the join's reply.
    const Player player = NewPlayer("device-ws-000006", "carol");
    auto socket = Connect(player);
    const std::string matchId = server->MatchIdFor(FirstMap());
    // Sent by hand and read message by message, because Join would pass over the two messages
    // whose order is checked here.
    socket->SendText(Json{{"cid", "5"}, {"match_join", {{"match_id", matchId}}}}.dump());

    const auto event = Json::parse(*socket->Read());
    EXPECT_EQ(event["match_presence_event"]["joins"][0]["user_id"], player.userId);

    const auto snapshot = Json::parse(*socket->Read());
    ASSERT_TRUE(IsData(snapshot, WORLD_SNAPSHOT)) << snapshot.dump();
    EXPECT_FALSE(snapshot["match_data"].contains("presence")) << "the server itself sends it";
    const auto body = Body(snapshot);
    ASSERT_EQ(body["players"].size(), 1u);
    EXPECT_EQ(body["match_id"], matchId);
    EXPECT_EQ(body["player_count"], 1);
    EXPECT_EQ(body["players"][0]["user_id"], player.userId);
    EXPECT_EQ(body["players"][0]["position"],
              (Json{{"x", Content().firstSpawnX}, {"y", Content().firstSpawnY}}));

    const auto reply = Json::parse(*socket->Read());
    EXPECT_EQ(reply.value("cid", ""), "5");
    ASSERT_TRUE(reply.contains("match")) << reply.dump();
    EXPECT_EQ(reply["match"]["match_id"], matchId);
    EXPECT_EQ(reply["match"]["authoritative"], true);
    EXPECT_EQ(reply["match"]["self"]["user_id"], player.userId);
    EXPECT_EQ(reply["match"]["self"]["username"], "carol");
    EXPECT_FALSE(reply["match"].contains("presences")) << "the first joiner sees nobody";
    EXPECT_FALSE(reply["match"].contains("size"));
}

TEST_F(Realtime, JoinWithABadIdIsAnsweredWithAnError) {
    const Player player = NewPlayer("device-ws-000007", "ws7");
    auto socket = Connect(player);
    // Code 3 is for text that cannot be a match id, code 4 for a well-formed id that no match has.
    // Neither ends the session: the third join goes through on the same socket.
    EXPECT_EQ(Join(*socket, "no-dot-here", "1")["error"],
              (Json{{"code", 3}, {"message", "Invalid match ID"}}));
    EXPECT_EQ(Join(*socket, "6f1c3c2a-0000-4000-8000-000000000001.nakama", "2")["error"],
              (Json{{"code", 4}, {"message", "Match not found"}}));
    // camelCase names are read as well.
    socket->SendText(Json{{"cid", "3"}, {"matchJoin", {{"matchId", server->MatchIdFor(FirstMap())}}}}.dump());
    EXPECT_TRUE(socket->ReadUntil([](const Json& m) { return m.value("cid", "") == "3"; }).contains("match"));
}

TEST_F(Realtime, ClientInputMovesThePlayerWithTheClientsRulesInTheNextDeltaUpdate) {
    const Player player = NewPlayer("device-ws-000008", "mover");
    auto socket = Connect(player);
    const std::string matchId = server->MatchIdFor(FirstMap());
    ASSERT_TRUE(Join(*socket, matchId).contains("match"));

    // A stick pushed half-way still walks at full speed: the server normalises the direction.
    SendData(*socket, matchId, 100, InputJson(1, 0.5, 0.0, false));
    // (0.5, 0) is scaled to (1, 0), so the first step is the full walking speed times the length
    // of a tick. This holds just for the first update that acknowledges the input; later ones have
    // moved on.
    const auto walked = DeltaEntryAcknowledging(*socket, player.userId, 1);
    ASSERT_FALSE(walked.is_null());
    EXPECT_NEAR(walked["position"]["x"].get<double>(),
                Content().firstSpawnX + Content().walkingSpeed * Content().tickSeconds, 1e-9);
    EXPECT_NEAR(walked["position"]["y"].get<double>(), Content().firstSpawnY, 1e-9);
    EXPECT_NEAR(walked["velocity"]["x"].get<double>(), Content().walkingSpeed, 1e-9);

    SendData(*socket, matchId, 100, InputJson(2, 0.0, 1.0, true));
    const auto ran = DeltaEntryAcknowledging(*socket, player.userId, 2);
    // Only y is compared below: the walk may have gone on for several ticks before this input
    // arrived, so x is not known.
    ASSERT_FALSE(ran.is_null());
    EXPECT_NEAR(ran["position"]["y"].get<double>(),
                Content().firstSpawnY + Content().runningSpeed * Content().tickSeconds, 1e-9)
        << "one running step; the walk went along x only";
    EXPECT_EQ(ran["is_running"], true);
    EXPECT_NEAR(ran["velocity"]["y"].get<double>(), Content().runningSpeed, 1e-9);

    // Attacking holds the player still whatever the direction.
    SendData(*socket, matchId, 100, InputJson(3, 1.0, 0.0, true, true));
    const auto attacking = DeltaEntryAcknowledging(*socket, player.userId, 3);
    ASSERT_FALSE(attacking.is_null());
    // Two updates are compared with each other, since the number of running steps before the
    // attack depends on timing and gives no fixed position to expect.
    const auto stillThere = DeltaEntryAcknowledging(*socket, player.userId, 3);
    EXPECT_EQ(attacking["position"], stillThere["position"]);
    EXPECT_EQ(attacking["velocity"], (Json{{"x", 0.0}, {"y", 0.0}}));
}

TEST_F(Realtime, OthersHearAJoinAndALeaveAsPresenceEventsAndMatchMessages) {
    const Player alice = NewPlayer("device-ws-000009", "alice");
    const Player bob = NewPlayer("device-ws-000010", "bob");
    const std::string matchId = server->MatchIdFor(FirstMap());
    auto aliceSocket = Connect(alice);
    ASSERT_TRUE(Join(*aliceSocket, matchId).contains("match"));
    auto bobSocket = Connect(bob);
    const auto bobReply = Join(*bobSocket, matchId);
    // The reply describes the others in the match: the one counted is alice, and bob himself is
    // left out.
    EXPECT_EQ(bobReply["match"]["size"], 1);
    EXPECT_EQ(bobReply["match"]["presences"][0]["user_id"], alice.userId);

    const auto joinEvent = aliceSocket->ReadUntil([&](const Json& m) {
        return m.contains("match_presence_event") && m["match_presence_event"].contains("joins") &&
               m["match_presence_event"]["joins"][0]["user_id"] == bob.userId;
    });
    EXPECT_FALSE(joinEvent.is_null());
    const auto joined = aliceSocket->ReadUntil([](const Json& m) { return IsData(m, PLAYER_JOINED); });
    ASSERT_FALSE(joined.is_null());
    EXPECT_EQ(Body(joined)["user_id"], bob.userId);
    EXPECT_EQ(Body(joined)["username"], "bob");
    EXPECT_EQ(Body(joined)["position"], (Json{{"x", Content().secondSpawnX}, {"y", Content().secondSpawnY}}))
        << "the second spawn point";

    bobSocket->SendText(Json{{"cid", "9"}, {"match_leave", {{"match_id", matchId}}}}.dump());
    EXPECT_EQ(bobSocket->ReadUntil([](const Json& m) { return m.value("cid", "") == "9"; }),
              (Json{{"cid", "9"}}));
    const auto leaveEvent = aliceSocket->ReadUntil([](const Json& m) {
        return m.contains("match_presence_event") && m["match_presence_event"].contains("leaves");
    });
    EXPECT_EQ(leaveEvent["match_presence_event"]["leaves"][0]["user_id"], bob.userId);
    const auto left = aliceSocket->ReadUntil([](const Json& m) { return IsData(m, PLAYER_LEFT); });
    EXPECT_EQ(Body(left)["user_id"], bob.userId);
}

// Reports every raid session whose player left, as the devserver hands them to its metaserver.
class RaidLeaveReports : public Realtime {
protected:
    // SetUp calls this before it builds the server, so the callback is in place from the start. It
    // runs on the server's thread while the test reads the list, which is why both go through the
    // mutex.
    void Customize(Devserver::GameServerSettings& serverSettings) override {
        serverSettings.onRaidLeft = [this](const std::string& raidSessionId, bool connectionLost) {
            const std::lock_guard lock(mutex);
            reports.emplace_back(raidSessionId, connectionLost);
        };
    }
    std::vector<std::pair<std::string, bool>> Reports() {
        const std::lock_guard lock(mutex);
        return reports;
    }
    // Waits a moment of real time for the server's thread to report.
    std::vector<std::pair<std::string, bool>> ReportsOnceThereAre(std::size_t count) {
        // Gives up after about 2 seconds (200 times 10 ms) and returns what there is; a missing
        // report then fails the comparison instead of hanging the test.
        for (int i = 0; i < 200 && Reports().size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Reports();
    }

    // The callback uses these two members. TearDown stops the server before they are destroyed.
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> reports;
};

TEST_F(RaidLeaveReports, ALeaveAndALostConnectionReportTheRaidSessionOfTheJoin) {
    const Player alice = NewPlayer("device-ws-000021", "alice");
    const std::string matchId = server->MatchIdFor(FirstMap());
    auto socket = Connect(alice);
    ASSERT_TRUE(Join(*socket, matchId).contains("match"));  // with the raid session "s"
    socket->SendText(Json{{"cid", "9"}, {"match_leave", {{"match_id", matchId}}}}.dump());
    EXPECT_FALSE(socket->ReadUntil([](const Json& m) { return m.value("cid", "") == "9"; }).is_null());
    EXPECT_EQ(ReportsOnceThereAre(1), (std::vector<std::pair<std::string, bool>>{{"s", false}}));

    ASSERT_TRUE(Join(*socket, matchId, "10").contains("match"));
    // Destroying the client's socket plays the lost connection: the flag in the report turns to
    // true, while the raid session is the same as before.
    socket.reset();  // the connection goes away without a leave
    EXPECT_EQ(ReportsOnceThereAre(2), (std::vector<std::pair<std::string, bool>>{{"s", false}, {"s", true}}));

    auto plain = Connect(alice);
    // Written out because Join would send metadata with a session_id.
    plain->SendText(Json{{"cid", "11"}, {"match_join", {{"match_id", matchId}}}}.dump());
    ASSERT_TRUE(plain->ReadUntil([](const Json& m) { return m.value("cid", "") == "11"; }).contains("match"));
    plain->SendText(Json{{"cid", "12"}, {"match_leave", {{"match_id", matchId}}}}.dump());
    EXPECT_FALSE(plain->ReadUntil([](const Json& m) { return m.value("cid", "") == "12"; }).is_null());
    EXPECT_EQ(Reports().size(), 2u) << "a join without a raid session reports nothing";
}

TEST_F(Realtime, DroppedSocketLeavesTheMatch) {
    const Player alice = NewPlayer("device-ws-000011", "alice");
    const Player bob = NewPlayer("device-ws-000012", "bob");
    const std::string matchId = server->MatchIdFor(SecondMap());
    auto aliceSocket = Connect(alice);
    ASSERT_TRUE(Join(*aliceSocket, matchId).contains("match"));
    {
        auto bobSocket = Connect(bob);
        ASSERT_TRUE(Join(*bobSocket, matchId).contains("match"));
    }  // bob's connection goes away without a leave
    const auto left = aliceSocket->ReadUntil([](const Json& m) { return IsData(m, PLAYER_LEFT); });
    ASSERT_FALSE(left.is_null());
    EXPECT_EQ(Body(left)["user_id"], bob.userId);

    server->DropSockets();
    // Match messages sent before the drop may still arrive first; then the connection ends.
    int afterDrop = 0;
    // Read gives nothing once the connection is closed. The limit of 100 keeps the loop finite if
    // the server goes on sending delta updates.
    while (aliceSocket->Read() && afterDrop < 100) {
        ++afterDrop;
    }
    EXPECT_LT(afterDrop, 100);
    EXPECT_TRUE(aliceSocket->Closed());
    // The match notices the closed socket on its own thread, a moment after the socket closes.
    auto playersLeft = [&] {
        // Asked over HTTP, since the sockets are gone. The players of the listed matches are added
        // up, and a missing count enters as -1, so that it does not pass for an empty match.
        int total = 0;
        const auto matches = Json::parse(
            Rpc(alice.token, "get_available_matches", "").Json()["payload"].get<std::string>())["matches"];
        for (const auto& match : matches) {
            total += match.value("current_players", -1);
        }
        return total;
    };
    int players = playersLeft();
    for (int attempt = 0; attempt < 200 && players != 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        players = playersLeft();
    }
    EXPECT_EQ(players, 0);
}

TEST_F(Realtime, LootContainerServesItsContentsAndEachItemOnce) {
    const Player player = NewPlayer("device-ws-000013", "looter");
    auto socket = Connect(player);
    const std::string matchId = server->MatchIdFor(FirstMap());
    ASSERT_TRUE(Join(*socket, matchId).contains("match"));

    SendData(*socket, matchId, 102, R"({"container_id":"crate_7"})");
    const auto contents =
        Body(socket->ReadUntil([](const Json& m) { return IsData(m, CONTAINER_CONTENTS); }));
    EXPECT_EQ(contents["container_id"], "crate_7");
    EXPECT_EQ(contents["is_locked"], false);
    ASSERT_FALSE(contents["items"].empty());
    const std::string itemId = contents["items"][0]["id"];

    SendData(*socket, matchId, 110, Json{{"container_id", "crate_7"}, {"loot_item_id", itemId}}.dump());
    const auto update = Body(socket->ReadUntil([](const Json& m) { return IsData(m, CONTAINER_UPDATED); }));
    EXPECT_EQ(update,
              (Json{{"container_id", "crate_7"}, {"loot_item_id", itemId}, {"taken_by", player.userId}}));

    SendData(*socket, matchId, 102, R"({"container_id":"crate_7"})");
    const auto again = Body(socket->ReadUntil([](const Json& m) { return IsData(m, CONTAINER_CONTENTS); }));
    // A taken item stays in the list, marked with its taker, instead of being removed, so a client
    // that opens the container later can still tell.
    EXPECT_EQ(again["items"][0]["taken_by"], player.userId);

    SendData(*socket, matchId, 102, R"({"container_id":"locked_vault"})");
    const auto locked = Body(socket->ReadUntil([](const Json& m) { return IsData(m, CONTAINER_CONTENTS); }));
    EXPECT_EQ(locked["is_locked"], true);
    EXPECT_EQ(locked["required_key"], "key_vault");
}

// The same match with app_config's binary protocol switched on.
// Link conditions on one user's socket: its ping answers and match messages wait the latency each way,
// and with full loss its inputs never reach the match while the other user's do.
TEST_F(Realtime, LinkConditionsDelayOneUsersSocketAndItsLossDropsOnlyItsInputs) {
    const Player slow = NewPlayer("device-ws-000030", "slow");
    const Player quick = NewPlayer("device-ws-000031", "quick");
    // Latency 150 ms, variation 20 ms and no loss. The conditions are kept by user id, so they can
    // be set before the socket exists.
    server->SetLinkConditions(slow.userId, {150, 20, 0.0});
    auto slowSocket = Connect(slow);
    auto quickSocket = Connect(quick);

    const auto pingRoundTrip = [](TestSocket& socket) {
        const auto start = std::chrono::steady_clock::now();
        socket.SendText(R"({"cid":"p","ping":{}})");
        EXPECT_FALSE(socket.ReadUntil([](const Json& m) { return m.contains("pong"); }).is_null());
        return std::chrono::steady_clock::now() - start;
    };
    // Only a lower bound is checked: the added delay can be relied on, the speed of the machine
    // cannot.
    EXPECT_GE(pingRoundTrip(*slowSocket), std::chrono::milliseconds(260)) << "two ways of 150 ms - 20 ms";

    const std::string matchId = server->MatchIdFor(FirstMap());
    ASSERT_TRUE(Join(*slowSocket, matchId).contains("match"));
    ASSERT_TRUE(Join(*quickSocket, matchId).contains("match"));
    // Full loss is set only after both joins, so that the slow player is in the match, and the
    // latency goes to 0 to leave loss as the only effect.
    server->SetLinkConditions(slow.userId, {0, 0, 100.0});
    SendData(*slowSocket, matchId, 100, InputJson(1, 1.0, 0.0, false));
    SendData(*quickSocket, matchId, 100, InputJson(1, 1.0, 0.0, false));
    const auto quickMoved = DeltaEntryAcknowledging(*quickSocket, quick.userId, 1);
    ASSERT_FALSE(quickMoved.is_null());
    // The quick socket's updates: the slow player's input was lost on the way in.
    const Json delta = Body(quickSocket->ReadUntil([](const Json& m) { return IsData(m, DELTA_UPDATE); }));
    // Both players are still listed; loss does not take the slow one out of the match. Its
    // sequence number 0 means that none of its inputs was applied.
    ASSERT_EQ(delta["players"].size(), 2u);
    for (const auto& entry : delta["players"]) {
        if (entry["user_id"] == slow.userId) {
            EXPECT_EQ(entry["sequence_number"], 0);
        }
    }
    // And every delta update on the way out to it is lost: none that shows the quick player's input.
    const auto showsQuickInput = [&](const Json& m) {
        if (!IsData(m, DELTA_UPDATE)) {
            return false;
        }
        const Json body = Body(m);
        for (const auto& entry : body["players"]) {
            // The user has to match as well, because both players sent sequence number 1.
            if (entry["user_id"] == quick.userId && entry["sequence_number"] == 1) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(slowSocket->ReadUntil(showsQuickInput, std::chrono::milliseconds(400)).is_null());
}

// Runs the server on a private copy of the configuration directory with binary bodies switched on,
// so the shipped documents stay untouched.
class RealtimeBinary : public Realtime {
protected:
    void Customize(Devserver::GameServerSettings& serverSettings) override {
        // Seed and object address keep the folders of different runs apart. copy_file throws when
        // its target exists, so a leftover folder of the same name would fail the test.
        directory = std::filesystem::temp_directory_path() /
                    ("devgame-binary-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(directory);
        for (const auto& entry :
             std::filesystem::directory_iterator(Devserver::GameServerSettings::DefaultConfigDirectory())) {
            std::filesystem::copy_file(entry.path(), directory / entry.path().filename());
        }
        std::ifstream in(directory / "app_config.json");
        auto app = Json::parse(in);
        // The same file is opened for writing below, so the reader lets go of it first. The
        // writing stream is a temporary, closed at the end of its statement and so before the
        // server reads the file.
        in.close();
        app["network"]["useBinaryProtocol"] = true;
        std::ofstream(directory / "app_config.json") << app.dump(2);
        serverSettings.configDirectory = directory;
    }
    void TearDown() override {
        // The server is stopped first, then its configuration directory is removed.
        Realtime::TearDown();
        std::filesystem::remove_all(directory);
    }

    // Little-endian, built from the highest byte down: 00 00 80 3F gives 0x3F800000, which is
    // 1.0f. The cast to an unsigned byte keeps 0x80 from being sign-extended, and at() throws if
    // the body is too short.
    static float F32(const std::string& bytes, std::size_t offset) {
        std::uint32_t raw = 0;
        for (int i = 3; i >= 0; --i) {
            raw = (raw << 8) | static_cast<std::uint8_t>(bytes.at(offset + static_cast<std::size_t>(i)));
        }
        return std::bit_cast<float>(raw);
    }
    // Same byte order as F32, without the reinterpretation as a float: 01 00 00 00 is 1.
    static std::uint32_t U32(const std::string& bytes, std::size_t offset) {
        std::uint32_t raw = 0;
        for (int i = 3; i >= 0; --i) {
            raw = (raw << 8) | static_cast<std::uint8_t>(bytes.at(offset + static_cast<std::size_t>(i)));
        }
        return raw;
    }

    std::filesystem::path directory;
};

TEST_F(RealtimeBinary, SnapshotAndDeltaFollowTheLayoutAndBinaryInputMoves) {
    const Player player = NewPlayer("device-ws-000014", "binary");
    auto socket = Connect(player);
    const std::string matchId = server->MatchIdFor(FirstMap());
    ASSERT_TRUE(Join(*socket, matchId).contains("match"));

    // Header: server_time i64, player_count u32; player: user_id[36], position_x, position_y, health, ...
    const auto snapshot = Bytes(socket->ReadUntil([](const Json& m) { return IsData(m, WORLD_SNAPSHOT); }));
    // The header has 8 + 4 = 12 bytes and one player 60. Inside the player the id fills bytes 0 to
    // 35, so position_x is at 36, position_y at 40 and health at 44.
    ASSERT_EQ(snapshot.size(), 12u + 60u);
    EXPECT_EQ(U32(snapshot, 8), 1u);
    EXPECT_EQ(snapshot.substr(12, 36), player.userId);
    EXPECT_FLOAT_EQ(F32(snapshot, 12 + 36), static_cast<float>(Content().firstSpawnX));
    EXPECT_FLOAT_EQ(F32(snapshot, 12 + 44), 100.0f);

    // sequence_number u32, input_x, input_y f32, four flags: 16 bytes.
    std::string input(16, '\0');
    // The lowest byte comes first, so this is sequence number 1. Bytes 4 to 7 receive 1.0f as
    // input_x; the zeros left over mean no y and no flag, that is, walking.
    input[0] = 1;
    const auto one = std::bit_cast<std::uint32_t>(1.0f);
    for (int i = 0; i < 4; ++i) {
        input[static_cast<std::size_t>(4 + i)] = static_cast<char>((one >> (8 * i)) & 0xFF);
    }
    SendData(*socket, matchId, 100, input);
    std::string delta;
    socket->ReadUntil([&](const Json& m) {
        if (!IsData(m, DELTA_UPDATE)) {
            return false;
        }
        delta = Bytes(m);
        // The size is checked first, since U32 would throw on a shorter body. The second condition
        // waits for the update that acknowledges the input.
        return delta.size() == 12u + 60u && U32(delta, 12 + 36) == 1u;
    });
    ASSERT_EQ(delta.size(), 72u);
    EXPECT_EQ(delta.substr(12, 36), player.userId);
    // A delta entry also has 60 bytes but another order: after the id come the sequence number at
    // 36, position_x at 40 and velocity_x at 48. Both values are those after one walking step.
    EXPECT_FLOAT_EQ(F32(delta, 12 + 40), static_cast<float>(Content().firstSpawnX +
                                                            Content().walkingSpeed * Content().tickSeconds));
    EXPECT_FLOAT_EQ(F32(delta, 12 + 48), static_cast<float>(Content().walkingSpeed));
}

}  // namespace
}  // namespace DevserverTests
