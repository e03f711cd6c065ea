/*
 * Drives the matchmaking service through joins, leaves and a lost connection, with a scripted
 * game-server client and recording fakes in place of a live server. The base fixture injects the
 * service with these fakes and gathers state changes, bus events, service callbacks and handler
 * calls in one log, so a test can compare their sequence across sources. A test queues the RPC
 * replies first, runs the task by stepping the frame harness, then checks the log, the service's
 * state, the calls the fakes recorded and the console text. Parameterised suites cover the choice
 * between an RPC join and a direct socket join, and the replies that make a join or leave fail.
 */
#include "game/match/Services/MatchmakingService.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/GameServerConnectionLostEvent.h"
#include "game/core/Events/LocalPlayerDespawnedEvent.h"
#include "game/core/Events/MatchIdChangedEvent.h"
#include "game/core/Events/PlayerLeftEvent.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MatchTests {
namespace {

using Interfaces::MatchmakingState;
using Services::EventHandler;
using Services::MatchmakingService;

// The count of 3 and the map name differ from the defaults 0 and "", so a test can tell whether
// the reply's record was used or the service made its own.
constexpr const char* OK_REPLY =
    R"({"success":true,"match_data":{"match_id":"m7","map_name":"birch_grove","max_players":4},"player_count":3})";

// Each test gets a fresh fixture, signed in as "user-1" and in no match.
class MatchmakingServiceTest : public ::testing::Test {
protected:
    // The bindings come before Inject, which takes them from the container. The listeners are
    // attached before any join, so the log holds a test's events from the first state change on.
    MatchmakingServiceTest() {
        container.BindInstance<Interfaces::INakamaService>(nakama);
        container.BindInstance<Services::IEventBus>(bus);
        container.BindInstance<Interfaces::IMatchEventHandler>(handler);
        container.BindInstance<Interfaces::IPlayerSpawnManagerProvider>(provider);
        service->Inject(container);
        service->AddOnStateChanged([this](MatchmakingState state) {
            states.push_back(state);
            order.push_back(std::string("state:") + std::string(Interfaces::ToString(state)));
        });
        service->AddOnMatchLeft([this](const std::string& id) { order.push_back("left:" + id); });
        service->AddOnMatchJoined([this](const Network::MatchData& match) {
            order.push_back("joined:" + match.MatchId.value_or(""));
        });
        // Logged as new<-old with "null" for a missing id: entering m7 from no match gives
        // "matchId:m7<-null", and leaving m1 gives "matchId:null<-m1".
        bus->Subscribe(EventHandler<Events::MatchIdChangedEvent>(this, "OnMatchId", [this](const auto& evt) {
            matchIdEvents.push_back(evt);
            order.push_back("matchId:" + evt.MatchId.value_or("null") + "<-" +
                            evt.PreviousMatchId.value_or("null"));
        }));
        bus->Subscribe(EventHandler<Events::PlayerLeftEvent>(this, "OnPlayerLeft", [this](const auto& evt) {
            order.push_back("playerLeft:" + evt.PlayerId + "@" + evt.MatchId);
        }));
        handler->onCall = [this](const std::string& call) { order.push_back("handler:" + call); };
        nakama->SignIn("user-1");
    }

    // Steps frames until the task completes or the limit of 10 is reached. EXPECT is used because
    // gtest's ASSERT macros need a function returning void, so a timeout is reported and Result is
    // still called.
    template <typename T>
    T Run(Engine::Async::Task<T> task) {
        EXPECT_TRUE(harness.RunUntil([&task] { return task.IsCompleted(); }, 10));
        return task.Result();
    }
    void Run(Engine::Async::Task<void> task) {
        EXPECT_TRUE(harness.RunUntil([&task] { return task.IsCompleted(); }, 10));
        task.Result();
    }

    // The empty but present metadata map selects the direct road, which makes no RPC. Replies
    // queued by a test therefore stay in the queue for the leave that follows.
    bool JoinDirect(const std::string& id) {
        return Run(service->JoinMatchAsync(id, std::map<std::string, std::string>{}));
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TestSupport::FrameHarness harness;
    // The expected texts are matched literally, Russian wording included, so rewording a log line
    // in the service breaks the tests that look for it.
    Engine::ConsoleCapture console;
    Engine::Di::Container container;
    std::shared_ptr<FakeNakamaService> nakama = std::make_shared<FakeNakamaService>();
    std::shared_ptr<Services::EventBus> bus = std::make_shared<Services::EventBus>();
    std::shared_ptr<FakeMatchEventHandler> handler = std::make_shared<FakeMatchEventHandler>();
    std::shared_ptr<FixedSpawnManagerProvider> provider = std::make_shared<FixedSpawnManagerProvider>();
    std::shared_ptr<MatchmakingService> service = std::make_shared<MatchmakingService>();
    std::vector<MatchmakingState> states;
    // One list for all sources: separate lists would show what happened but not whether, say, the
    // handler was prepared before the state became InMatch.
    std::vector<std::string> order;
    std::vector<Events::MatchIdChangedEvent> matchIdEvents;
};

// ---- join: which road and which RPC body

struct JoinRoad {
    // Becomes the suffix of the gtest test name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* name;
    // Null and the empty string are separate inputs that must lead to the same road.
    std::optional<std::string> matchId;
    // Null and an empty map are not the same here: with a non-empty id, null goes through the RPC
    // while an empty map joins the socket directly.
    std::optional<std::map<std::string, std::string>> metadata;
    // The "join_match" body, or null when no RPC is made.
    std::optional<std::string> rpcBody;
};

class JoinRoadTest : public MatchmakingServiceTest, public ::testing::WithParamInterface<JoinRoad> {};

TEST_P(JoinRoadTest, SendsTheRpcBodyOfItsRoadAndJoinsTheSocketWithTheMetadataUnchanged) {
    const JoinRoad& road = GetParam();
    // Queued for the direct roads as well, where it must stay unused; the check that rpcCalls is
    // empty would catch a stray call even though it would get a good reply.
    nakama->rpcReplies.push_back(OK_REPLY);

    EXPECT_TRUE(Run(service->JoinMatchAsync(road.matchId, road.metadata)));

    if (road.rpcBody) {
        ASSERT_EQ(nakama->rpcCalls.size(), 1u);
        EXPECT_EQ(nakama->rpcCalls[0].name, "join_match");
        // The payload is an ordered JSON object, so this compares the exact text, key order
        // included.
        EXPECT_EQ(nakama->rpcCalls[0].payload.dump(), *road.rpcBody);
        EXPECT_EQ(service->PlayerCount(), 3);
        // The socket join uses the id from the reply, which is the only id there is when the
        // caller gave none.
        EXPECT_EQ(nakama->socketJoins.at(0).first, "m7");
    } else {
        EXPECT_TRUE(nakama->rpcCalls.empty());
        EXPECT_EQ(service->PlayerCount(), 0);
        // With no reply to read, the service builds the record from the asked id alone, leaving
        // the map name empty and both numbers at 0.
        EXPECT_EQ(service->CurrentMatch()->MatchId, road.matchId);
        EXPECT_EQ(service->CurrentMatch()->MapName, "");
        EXPECT_EQ(service->CurrentMatch()->MaxPlayers, 0);
        EXPECT_EQ(nakama->socketJoins.at(0).first, *road.matchId);
    }
    // Compares optionals, so null metadata must arrive as null and an empty map as an empty map.
    EXPECT_EQ(nakama->socketJoins.at(0).second, road.metadata);
    EXPECT_TRUE(service->IsInMatch());
}

// The direct road needs both a non-empty id and present metadata; the other combinations go
// through "join_match". With an empty id and {"a":"b"}, the RPC body is still "{}", and the pair
// travels only with the socket join to m7.
INSTANTIATE_TEST_SUITE_P(
    Roads, JoinRoadTest,
    ::testing::Values(
        JoinRoad{"NeitherIdNorMetadata", std::nullopt, std::nullopt, std::string("{}")},
        JoinRoad{"EmptyIdWithoutMetadata", std::string(), std::nullopt, std::string("{}")},
        JoinRoad{"EmptyIdWithMetadata", std::string(), std::map<std::string, std::string>{{"a", "b"}},
                 std::string("{}")},
        JoinRoad{"IdWithoutMetadata", std::string("m7"), std::nullopt, std::string(R"({"match_id":"m7"})")},
        JoinRoad{"IdWithEmptyMetadata", std::string("direct-1"), std::map<std::string, std::string>{},
                 std::nullopt},
        JoinRoad{"IdWithMetadata", std::string("direct-2"),
                 std::map<std::string, std::string>{{"session_token", "t"}, {"session_id", "s"}},
                 std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// Pins the full order of an RPC join. The handler is prepared as soon as the id is known and
// before the state turns InMatch, but initialized only after the new match id is announced; the
// joined callback comes last.
TEST_F(MatchmakingServiceTest, RpcJoinKeepsTheRecordCountAndStateAndAnnouncesTheMatchOnce) {
    nakama->rpcReplies.push_back(OK_REPLY);

    EXPECT_TRUE(Run(service->JoinMatchAsync(std::nullopt, std::nullopt)));

    ASSERT_TRUE(service->CurrentMatch());
    EXPECT_EQ(service->CurrentMatch()->MatchId, "m7");
    EXPECT_EQ(service->CurrentMatch()->MapName, "birch_grove");
    EXPECT_EQ(service->PlayerCount(), 3);
    EXPECT_EQ(service->State(), MatchmakingState::InMatch);
    ASSERT_EQ(matchIdEvents.size(), 1u);
    EXPECT_EQ(matchIdEvents[0].MatchId, "m7");
    EXPECT_EQ(matchIdEvents[0].PreviousMatchId, std::nullopt);
    EXPECT_EQ(order, (std::vector<std::string>{"state:Joining", "handler:PrepareForJoin:m7", "state:InMatch",
                                               "matchId:m7<-null", "handler:Initialize", "joined:m7"}));
    EXPECT_TRUE(console.Contains("[MatchmakingService] Присоединились к матчу через RPC + WebSocket: m7"));
}

// ---- join failures

struct JoinFailure {
    // Test name suffix, under the same gtest limits as in JoinRoad.
    const char* name;
    std::optional<std::string> reply;
    // Text the console must contain. It may be just the start of a message when the rest comes
    // from the JSON parser, as in the NotJson case.
    std::string line;
};

class JoinFailureTest : public MatchmakingServiceTest, public ::testing::WithParamInterface<JoinFailure> {};

// Null metadata sends the join through the RPC, so each bad reply must stop it before the socket
// is touched: no socket join, no handler start and no match id event.
TEST_P(JoinFailureTest, ReportsTheFailureEndsInErrorAndStartsNothing) {
    nakama->rpcReplies.push_back(GetParam().reply);

    EXPECT_FALSE(Run(service->JoinMatchAsync(std::string("m1"), std::nullopt)));

    EXPECT_TRUE(console.Contains(GetParam().line)) << GetParam().line;
    EXPECT_EQ(service->State(), MatchmakingState::Error);
    EXPECT_FALSE(service->IsInMatch());
    EXPECT_TRUE(nakama->socketJoins.empty());
    EXPECT_EQ(handler->initializeCalls, 0);
    EXPECT_TRUE(matchIdEvents.empty());
}

// An empty reply counts as no reply, and an empty match_id as a missing one. A JSON null is read
// as a failure without text and gets the generic unknown-error wording. A "success" of the wrong
// type is reported as a type error, not taken as true or false.
INSTANTIATE_TEST_SUITE_P(
    Replies, JoinFailureTest,
    ::testing::Values(
        JoinFailure{"NullReply", std::nullopt,
                    "[MatchmakingService] Сервер не вернул результат присоединения к матчу"},
        JoinFailure{"EmptyReply", std::string(),
                    "[MatchmakingService] Сервер не вернул результат присоединения к матчу"},
        JoinFailure{"JsonNull", std::string("null"),
                    "[MatchmakingService] Ошибка присоединения к матчу: Неизвестная ошибка"},
        JoinFailure{"FailureWithoutText", std::string(R"({"success":false})"),
                    "[MatchmakingService] Ошибка присоединения к матчу: Неизвестная ошибка"},
        JoinFailure{"RpcWrapperFailure",
                    std::string(R"({"success":false,"error":"Match is full","code":400})"),
                    "[MatchmakingService] Ошибка присоединения к матчу: Match is full"},
        JoinFailure{"NoMatchData", std::string(R"({"success":true,"player_count":1})"),
                    "[MatchmakingService] Сервер не вернул match_id"},
        JoinFailure{"EmptyMatchId", std::string(R"({"success":true,"match_data":{"match_id":""}})"),
                    "[MatchmakingService] Сервер не вернул match_id"},
        JoinFailure{"NotJson", std::string("<html>"), "[MatchmakingService] Ошибка присоединения к матчу: "},
        JoinFailure{
            "WrongFieldType", std::string(R"({"success":"yes"})"),
            "[MatchmakingService] Ошибка присоединения к матчу: \"success\": expected boolean, got string"}),
    [](const auto& param) { return std::string(param.param.name); });

// Joining is announced before the session is checked, so even an immediate failure gives two
// changes, Joining then Error, and listeners see the attempt begin and end.
TEST_F(MatchmakingServiceTest, JoinWithoutSessionFailsAtOnceWithTwoStateChanges) {
    nakama->SignOut();

    EXPECT_FALSE(Run(service->JoinMatchAsync(std::string("m1"), std::map<std::string, std::string>{})));

    EXPECT_EQ(states, (std::vector<MatchmakingState>{MatchmakingState::Joining, MatchmakingState::Error}));
    EXPECT_EQ(console.Count("[MatchmakingService] Состояние изменено: "), 2u);
    EXPECT_TRUE(console.Contains("[MatchmakingService] NakamaService недоступен"));
    EXPECT_TRUE(nakama->rpcCalls.empty());
}

TEST_F(MatchmakingServiceTest, FailedSocketJoinEndsInErrorAndKeepsTheRecordOutOfTheMatch) {
    nakama->socketJoinSucceeds = false;

    EXPECT_FALSE(JoinDirect("m1"));

    EXPECT_TRUE(console.Contains("[MatchmakingService] Не удалось подключиться к WebSocket матчу: m1"));
    EXPECT_EQ(service->State(), MatchmakingState::Error);
    EXPECT_FALSE(service->IsInMatch());
    EXPECT_EQ(handler->initializeCalls, 0);
}

// The exception must not escape the task: the caller sees false, and the exception text follows
// the same prefix as a refused RPC.
TEST_F(MatchmakingServiceTest, ThrowingSocketJoinIsReportedAndReturnsFalse) {
    nakama->socketJoinThrows = "socket refused";

    EXPECT_FALSE(JoinDirect("m1"));

    EXPECT_TRUE(console.Contains("[MatchmakingService] Ошибка присоединения к матчу: socket refused"));
    EXPECT_EQ(service->State(), MatchmakingState::Error);
}

// Follows the service's memory of which socket match it still has to leave, which is separate from
// the current match shown to callers.
TEST_F(MatchmakingServiceTest, AJoinLeavesTheSocketMatchThatWasNotLeftBefore) {
    // Left cleanly: nothing more to leave at the next join.
    ASSERT_TRUE(JoinDirect("m1"));
    // The direct join used no reply, so this one goes to "leave_match". Without it the empty queue
    // would answer null and the leave would end in Error.
    nakama->rpcReplies.push_back(R"({"success":true})");
    Run(service->LeaveMatchAsync());
    ASSERT_TRUE(JoinDirect("m2"));
    // The single entry comes from the leave itself; joining m2 added none.
    EXPECT_EQ(nakama->socketLeaves, std::vector<std::string>{"m1"});

    // A leave whose socket part failed: the next join leaves that match first, then listens to its own.
    nakama->socketLeaveSucceeds = false;
    // The RPC part succeeds while the socket part fails, so the service is out of m2 yet still has
    // its socket match to leave.
    nakama->rpcReplies.push_back(R"({"success":true})");
    Run(service->LeaveMatchAsync());
    nakama->socketLeaveSucceeds = true;
    ASSERT_TRUE(JoinDirect("m3"));
    // The second "m2" is the retry made by the join of m3; the first is the failed attempt, which
    // is recorded too.
    EXPECT_EQ(nakama->socketLeaves, (std::vector<std::string>{"m1", "m2", "m2"}));
    EXPECT_EQ(handler->preparedFor, (std::vector<std::string>{"m1", "m2", "m3"}));

    // Joined and never left: the next join leaves it too.
    ASSERT_TRUE(JoinDirect("m4"));
    EXPECT_EQ(nakama->socketLeaves, (std::vector<std::string>{"m1", "m2", "m2", "m3"}));
}

// The handler starts listening in PrepareForJoin, before the socket join is tried. A failed join
// must therefore dispose it, although Initialize was not reached.
TEST_F(MatchmakingServiceTest, AFailedSocketJoinStopsTheHandlerThatListenedForIt) {
    nakama->socketJoinSucceeds = false;
    EXPECT_FALSE(JoinDirect("m1"));
    EXPECT_EQ(handler->preparedFor, std::vector<std::string>{"m1"});
    EXPECT_EQ(handler->disposeCalls, 1);
}

// ---- the realtime connection lost

class ConnectionLossTest : public MatchmakingServiceTest {
protected:
    // The dispatcher is set up before any test raises a close, since that event stands for one
    // coming from another thread. The base fixture has already injected the service by then.
    ConnectionLossTest() {
        Utils::MainThreadDispatcher::Initialize();
        bus->Subscribe(EventHandler<Events::GameServerConnectionLostEvent>(
            this, "OnLost", [this](const auto& evt) { lost.push_back(evt); }));
    }
    // The frame step after the raise lets work deferred to the main thread run before the test
    // checks its effects.
    void CloseSocket(int code, const std::string& reason) {
        nakama->SocketClient()->OnClosed().Raise(code, reason);  // as the socket's thread does
        harness.Step();
    }
    std::vector<Events::GameServerConnectionLostEvent> lost;
};

TEST_F(ConnectionLossTest, InAMatchEndsItAsAFailedLeaveAndAnnouncesTheLoss) {
    // The socket is made by the first join, after the service started watching for it.
    ASSERT_TRUE(JoinDirect("m1"));
    nakama->CreateSocket();
    order.clear();

    CloseSocket(1011, "internal error");

    // There is no Leaving state, and the match is cleared before the leave is announced. The last
    // two entries still name m1, so the id has to be kept aside before the clearing.
    EXPECT_EQ(order, (std::vector<std::string>{"state:Error", "matchId:null<-m1", "handler:Dispose",
                                               "playerLeft:user-1@m1", "left:m1"}));
    EXPECT_FALSE(service->CurrentMatch());
    EXPECT_FALSE(service->IsInMatch());
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].Code, 1011);
    EXPECT_EQ(lost[0].Reason, "internal error");
    EXPECT_EQ(lost[0].MatchId, "m1");
    EXPECT_TRUE(console.Contains(
        "[MatchmakingService] Соединение с игровым сервером потеряно (1011 internal error), матч: m1"));

    // The next join goes over a new connection and leaves nothing behind.
    ASSERT_TRUE(JoinDirect("m2"));
    // The lost connection took the socket membership with it. Without that reset, joining m2 would
    // first leave m1, as happens for a match that was joined and not left.
    EXPECT_TRUE(nakama->socketLeaves.empty());
}

// Here the socket exists before the join, and the match is left cleanly before the close. With no
// current match the close must change no state and raise no event, so Idle stays Idle.
TEST_F(ConnectionLossTest, OutsideAMatchIsNoLoss) {
    nakama->CreateSocket();
    ASSERT_TRUE(JoinDirect("m1"));
    nakama->rpcReplies.push_back(R"({"success":true})");
    Run(service->LeaveMatchAsync());
    order.clear();

    CloseSocket(1000, "");

    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(lost.empty());
    EXPECT_EQ(service->State(), MatchmakingState::Idle);
}

// ---- leave

TEST_F(MatchmakingServiceTest, LeaveWithoutMatchOnlyWarns) {
    // Nothing was joined, so the call returns before the RPC, the socket leave and any lasting
    // state change.
    Run(service->LeaveMatchAsync());

    EXPECT_TRUE(console.Contains("[MatchmakingService] Не находимся в матче"));
    EXPECT_TRUE(nakama->rpcCalls.empty());
    EXPECT_TRUE(nakama->socketLeaves.empty());
    EXPECT_EQ(service->State(), MatchmakingState::Idle);
}

TEST_F(MatchmakingServiceTest, SuccessfulLeaveRaisesItsEventsInOrderThenStopsTheHandler) {
    ASSERT_TRUE(JoinDirect("m1"));
    order.clear();
    nakama->rpcReplies.push_back(R"({"success":true})");

    Run(service->LeaveMatchAsync());

    // On a clean leave the player-left event and the left callback come while the state is still
    // Leaving; only then follow Idle, the cleared match id and the handler's disposal. A lost
    // connection or an unreadable reply uses a different order.
    EXPECT_EQ(order, (std::vector<std::string>{"state:Leaving", "playerLeft:user-1@m1", "left:m1",
                                               "state:Idle", "matchId:null<-m1", "handler:Dispose"}));
    EXPECT_EQ(nakama->socketLeaves, std::vector<std::string>{"m1"});
    ASSERT_EQ(nakama->rpcCalls.size(), 1u);
    EXPECT_EQ(nakama->rpcCalls[0].name, "leave_match");
    EXPECT_EQ(nakama->rpcCalls[0].payload.dump(), R"({"match_id":"m1"})");
    EXPECT_FALSE(service->CurrentMatch());
    EXPECT_EQ(service->PlayerCount(), 0);
    EXPECT_TRUE(console.Contains("[MatchmakingService] Успешно покинули матч: m1"));
}

// A failed socket leave is only logged; the RPC's answer decides the final state, here Idle.
TEST_F(MatchmakingServiceTest, FailedSocketLeaveStillCallsTheRpc) {
    ASSERT_TRUE(JoinDirect("m1"));
    nakama->socketLeaveSucceeds = false;
    nakama->rpcReplies.push_back(R"({"success":true})");

    Run(service->LeaveMatchAsync());

    EXPECT_TRUE(console.Contains("[MatchmakingService] Не удалось отключиться от WebSocket матча: m1"));
    ASSERT_EQ(nakama->rpcCalls.size(), 1u);
    EXPECT_EQ(service->State(), MatchmakingState::Idle);
}

struct LeaveFailure {
    const char* name;
    std::optional<std::string> reply;
    // Text the console must contain for this reply.
    std::string line;
};

class LeaveFailureTest : public MatchmakingServiceTest, public ::testing::WithParamInterface<LeaveFailure> {};

// A refusal is a readable answer, so the service keeps m1 as its current match. The log holds just
// the two state changes: no left callback, no match id event and no disposal of the handler.
TEST_P(LeaveFailureTest, RefusedLeaveEndsInErrorAndKeepsTheMatch) {
    ASSERT_TRUE(JoinDirect("m1"));
    order.clear();
    nakama->rpcReplies.push_back(GetParam().reply);

    Run(service->LeaveMatchAsync());

    EXPECT_TRUE(console.Contains(GetParam().line));
    EXPECT_EQ(service->State(), MatchmakingState::Error);
    ASSERT_TRUE(service->CurrentMatch());
    EXPECT_EQ(service->CurrentMatch()->MatchId, "m1");
    EXPECT_EQ(order, (std::vector<std::string>{"state:Leaving", "state:Error"}));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LeaveFailureTest,
    ::testing::Values(LeaveFailure{"NullReply", std::nullopt,
                                   "[MatchmakingService] Сервер не вернул результат покидания матча"},
                      LeaveFailure{"FailureWithoutText", std::string(R"({"success":false})"),
                                   "[MatchmakingService] Ошибка покидания матча: Неизвестная ошибка"},
                      LeaveFailure{"FailureWithText",
                                   std::string(R"({"success":false,"error":"Match not found"})"),
                                   "[MatchmakingService] Ошибка покидания матча: Match not found"}),
    [](const auto& param) { return std::string(param.param.name); });

// Unlike a refusal, a reply that cannot be parsed gives no answer to rely on, so the match is
// dropped locally. After Leaving, the log runs in the same order as for a lost connection: Error,
// cleared id, disposal, then the two leave announcements.
TEST_F(MatchmakingServiceTest, UnreadableLeaveReplyClearsTheMatchAndStillAnnouncesTheLeave) {
    ASSERT_TRUE(JoinDirect("m1"));
    order.clear();
    nakama->rpcReplies.push_back("not json");

    Run(service->LeaveMatchAsync());

    EXPECT_TRUE(console.Contains("[MatchmakingService] Критическая ошибка покидания матча: "));
    EXPECT_EQ(order, (std::vector<std::string>{"state:Leaving", "state:Error", "matchId:null<-m1",
                                               "handler:Dispose", "playerLeft:user-1@m1", "left:m1"}));
    EXPECT_FALSE(service->CurrentMatch());
    EXPECT_EQ(service->PlayerCount(), 0);
}

// Uses a real spawn manager in a loaded scene; in the other tests the provider hands out null, so
// a leave must also work without one.
TEST_F(MatchmakingServiceTest, LeaveDespawnsTheLocalPlayerOfTheScene) {
    RegisterTestPlayerTemplate();
    // Bound before the scene is loaded, so that the spawn manager can find the service and the bus
    // when its scene comes up.
    harness.Project().BindInstance<Interfaces::IMatchmakingService>(service);
    harness.Project().BindInstance<Services::IEventBus>(bus);
    harness.Scenes().RegisterScene("Raid", [](Engine::Scene::Scene& scene) {
        scene.CreateGameObject("Spawner").AddComponent<Network::PlayerSpawnManager>().SetPlayerPrefab(
            TEST_PLAYER_TEMPLATE);
    });
    ASSERT_TRUE(harness.LoadScene("Raid"));
    auto& spawnManager = *Engine::Scene::Object::FindObjectOfType<Network::PlayerSpawnManager>();
    spawnManager.SpawnLocalPlayerAt({1.0f, 2.0f});
    ASSERT_NE(spawnManager.GetPlayerById("user-1"), nullptr);
    // The provider holds a plain pointer to a component owned by the scene, so it can be set only
    // once the scene is loaded and is valid only as long as that scene lives.
    provider->manager = &spawnManager;
    std::vector<std::string> despawned;
    bus->Subscribe(EventHandler<Events::LocalPlayerDespawnedEvent>(
        this, "OnDespawned", [&despawned](const auto& evt) { despawned.push_back(evt.PlayerId); }));
    ASSERT_TRUE(JoinDirect("m1"));
    nakama->rpcReplies.push_back(R"({"success":true})");

    Run(service->LeaveMatchAsync());

    // The single entry shows that the despawn was announced once; the lookup after it shows that
    // the manager forgot the player as well.
    EXPECT_EQ(despawned, std::vector<std::string>{"user-1"});
    EXPECT_EQ(spawnManager.GetPlayerById("user-1"), nullptr);
    EXPECT_TRUE(console.Contains("[MatchmakingService] Локальный игрок деспавнен"));
}

// ---- the rest

TEST_F(MatchmakingServiceTest, LocalPlayerIdIsTheSessionUserOrLocalPlayer) {
    EXPECT_EQ(service->GetLocalPlayerId(), "user-1");
    nakama->SignOut();
    EXPECT_EQ(service->GetLocalPlayerId(), "local_player");
    // This instance was not injected, so it has no client to ask for a session; the fallback id
    // must cover that case as well as a signed-out client.
    MatchmakingService bare;
    EXPECT_EQ(bare.GetLocalPlayerId(), "local_player");
}

TEST_F(MatchmakingServiceTest, AvailableMatchesNeedASession) {
    // The fake keeps offering this match after the sign-out, so the empty result below comes from
    // the session check and not from an empty list.
    nakama->availableMatches = {Network::MatchData("a", "birch_grove", 4)};
    EXPECT_EQ(Run(service->GetAvailableMatchesAsync()).size(), 1u);

    nakama->SignOut();
    EXPECT_TRUE(Run(service->GetAvailableMatchesAsync()).empty());
    EXPECT_TRUE(console.Contains("[MatchmakingService] NakamaService недоступен"));
}

}  // namespace
}  // namespace MatchTests
