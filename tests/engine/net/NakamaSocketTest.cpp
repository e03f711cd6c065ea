/*
 * Tests NakamaSocket against a fake WebSocket whose server side the test plays by hand, and once
 * over a real connection to a local Beast server. With the fake, a request leaves JSON in its sent
 * list, the test answers with an envelope carrying the same cid, and a scheduler frame runs before
 * the task is read. Events such as match data need no frame: their handlers have already run on
 * the delivering thread when ServerSends returns. The fixture sets a manual clock, so request
 * timeouts pass without waiting.
 */
#include "engine/async/CompletionSource.h"
#include "engine/async/Scheduler.h"
#include "engine/core/Base64.h"
#include "engine/core/Runtime.h"
#include "engine/net/NakamaSocket.h"
#include "engine/net/NakamaSocketError.h"
#include "engine/net/UrlEncoding.h"
#include "engine/net/WebSocketClient.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/ScenarioServer.h"

#include <gtest/gtest.h>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Net {
namespace {

using nlohmann::json;

// A WebSocket that records what is sent and lets the test play the server. Server messages are
// raised on a thread of their own, as a real socket raises them.
class FakeWebSocket final : public IWebSocket {
public:
    void SetHandlers(WebSocketHandlers newHandlers) override {
        std::lock_guard lock(mutex);
        handlers = std::move(newHandlers);
    }
    // Succeeds at once and keeps the URL and timeout for the test to check; this fake never raises
    // onOpen.
    Async::Task<void> ConnectAsync(std::string url, HttpHeaders, double timeoutSeconds) override {
        connectUrl = std::move(url);
        connectTimeout = timeoutSeconds;
        open = true;
        return Async::Task<void>::Completed();
    }
    Async::Task<void> SendAsync(std::string text) override {
        // A send on a closed socket comes back as a faulted task, not as an exception from the
        // call.
        if (!open) {
            return Async::Task<void>::FromException(
                std::make_exception_ptr(std::runtime_error("WebSocket is not open")));
        }
        sent.push_back(std::move(text));
        return Async::Task<void>::Completed();
    }
    Async::Task<void> CloseAsync() override {
        open = false;
        // ServerCloses joins its thread, so onClose has run to its end before the completed task
        // is returned.
        ServerCloses(1000, "");
        return Async::Task<void>::Completed();
    }
    bool IsOpen() const override { return open; }

    // Delivers one server message from another thread; returns that thread's id.
    std::thread::id ServerSends(const std::string& text) {
        // Written by the delivering thread and read after join, so it needs no lock. An exception
        // that left a handler here would escape the thread and end the whole test program.
        std::thread::id deliveredOn;
        std::thread([&] {
            deliveredOn = std::this_thread::get_id();
            WebSocketHandlers current = Handlers();
            if (current.onMessage) {
                current.onMessage(text);
            }
        }).join();
        return deliveredOn;
    }
    void ServerCloses(int code, const std::string& reason) {
        // Cleared before the thread starts, so a close handler that asks IsOpen already gets
        // false.
        open = false;
        std::thread([&] {
            WebSocketHandlers current = Handlers();
            if (current.onClose) {
                current.onClose(code, reason);
            }
        }).join();
    }
    // Throws when nothing was sent at that index, so a missing message fails the test instead of
    // reading past the end.
    json Sent(std::size_t index) const { return json::parse(sent.at(index)); }

    std::string connectUrl;
    double connectTimeout = 0;
    // The public fields are used without the mutex: a delivering thread is joined before the test
    // goes on, so the two do not run side by side.
    bool open = false;
    std::vector<std::string> sent;

private:
    WebSocketHandlers Handlers() {
        // Copies under the lock and lets the callers invoke the copy without it, so a handler may
        // call SetHandlers without deadlock.
        std::lock_guard lock(mutex);
        return handlers;
    }
    std::mutex mutex;
    WebSocketHandlers handlers;
};

// Gives each test a socket already connected through the fake, with nothing sent yet, so Sent(0)
// is the first message the test itself causes.
class NakamaSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before connecting, so the manual clock is in place from the socket's first call.
        Time::Time::SetClock(clock);
        Async::Task<void> connected = socket.ConnectAsync(session, true, 30, "en");
        Async::Scheduler::Main().RunFrame();
        connected.Result();
    }
    // gtest calls this before it destroys the fixture, so the shared main scheduler is emptied
    // while the socket still exists.
    void TearDown() override { Async::Scheduler::Main().Clear(); }

    // Builds a token of three parts joined by dots, with the Base64 form of the JSON claims in the
    // middle, and restores a session from it without a server.
    static NakamaSession MakeSession() {
        const std::string payload =
            Engine::Base64::Encode(json{{"uid", "u-self"}, {"usn", "bob"}, {"exp", 4102444800}}.dump());
        return NakamaSession::Restore("e30." + payload + ".sig", "", false);
    }

    std::shared_ptr<Time::ManualClock> clock = std::make_shared<Time::ManualClock>(100.0);
    std::shared_ptr<FakeWebSocket> webSocket = std::make_shared<FakeWebSocket>();
    NakamaSession session = MakeSession();
    // Declared after webSocket, because members are initialized in order of declaration and this
    // one takes that pointer.
    NakamaSocket socket{webSocket, "ws://127.0.0.1:7350"};
};

// Pins the whole query string, order included; the fixture's arguments true and "en" show up as
// status=true and lang=en.
TEST_F(NakamaSocketTest, ConnectsToWsWithTheTokenInJsonFormat) {
    EXPECT_EQ(webSocket->connectUrl, "ws://127.0.0.1:7350/ws?lang=en&status=true&token=" +
                                         PercentEncode(session.AuthToken()) + "&format=json");
    EXPECT_EQ(webSocket->connectTimeout, 30);
    EXPECT_TRUE(socket.IsConnected());
}

TEST_F(NakamaSocketTest, JoinSendsACidRequestWithMetadataAndReadsTheMatch) {
    Async::Task<NakamaMatch> join =
        socket.JoinMatchAsync("m-1.nakama1", {{"session_token", "t"}, {"session_id", "s"}});
    Async::Scheduler::Main().RunFrame();

    ASSERT_EQ(webSocket->sent.size(), 1u);
    const json request = webSocket->Sent(0);
    ASSERT_TRUE(request["cid"].is_string());
    EXPECT_EQ(request["match_join"], json::parse(R"({"match_id":"m-1.nakama1",
        "metadata":{"session_token":"t","session_id":"s"}})"));
    // Sending is not enough to finish the task: it stays open through a frame until a reply with
    // its cid arrives.
    EXPECT_FALSE(join.IsCompleted());

    // The first raw literal ends right after an opening quote, so the cid is spliced in as the
    // JSON string's content.
    webSocket->ServerSends(R"({"cid":")" + request["cid"].get<std::string>() +
                           R"(","match":{"match_id":"m-1.nakama1",
        "authoritative":true,"label":"lobby","size":1,
        "presences":[{"user_id":"u-carol","session_id":"s-c","username":"carol"}],
        "self":{"user_id":"u-self","session_id":"s-b","username":"bob"}}})");
    Async::Scheduler::Main().RunFrame();

    const NakamaMatch match = join.Result();
    EXPECT_EQ(match.matchId, "m-1.nakama1");
    EXPECT_TRUE(match.authoritative);
    EXPECT_EQ(match.label, "lobby");
    EXPECT_EQ(match.size, 1);
    ASSERT_EQ(match.presences.size(), 1u);
    EXPECT_EQ(match.presences[0].username, "carol");
    EXPECT_EQ(match.self.userId, "u-self");
    EXPECT_EQ(match.self.sessionId, "s-b");
}

// Comparing the whole match_join object shows that no metadata key is sent when none is given. The
// reply leaves out authoritative, size, label and presences, which must read as false, 0 or empty.
// No frame runs before Sent(0), so the request has to go out inside the call itself.
TEST_F(NakamaSocketTest, JoinWithoutMetadataLeavesItOutAndAFirstJoinerReplyHasDefaults) {
    Async::Task<NakamaMatch> join = socket.JoinMatchAsync("m-2.");
    const json request = webSocket->Sent(0);
    EXPECT_EQ(request["match_join"], json::parse(R"({"match_id":"m-2."})"));

    webSocket->ServerSends(R"({"cid":")" + request["cid"].get<std::string>() +
                           R"(","match":{"match_id":"m-2.","self":{"user_id":"u-self"}}})");
    Async::Scheduler::Main().RunFrame();

    const NakamaMatch match = join.Result();
    EXPECT_FALSE(match.authoritative);
    EXPECT_EQ(match.size, 0);
    EXPECT_TRUE(match.presences.empty());
    EXPECT_EQ(match.label, "");
}

// Keeps two requests waiting and answers them in the opposite order, so the cid has to tell the
// replies apart. A reply with nothing but a cid completes the leave.
TEST_F(NakamaSocketTest, ErrorEnvelopeFailsThePendingRequestWithItsCodeAndMessage) {
    Async::Task<NakamaMatch> join = socket.JoinMatchAsync("m-3.");
    Async::Task<void> leave = socket.LeaveMatchAsync("m-0.");
    const std::string joinCid = webSocket->Sent(0)["cid"];
    const std::string leaveCid = webSocket->Sent(1)["cid"];
    EXPECT_NE(joinCid, leaveCid);

    webSocket->ServerSends(R"({"cid":")" + leaveCid + R"("})");
    webSocket->ServerSends(R"({"cid":")" + joinCid + R"(","error":{"code":4,"message":"Match not found"}})");
    Async::Scheduler::Main().RunFrame();

    EXPECT_TRUE(leave.IsSucceeded());
    ASSERT_TRUE(join.IsFaulted());
    // That Result throws is settled by the IsFaulted check above; an exception of another type
    // passes this catch and fails the test.
    try {
        join.Result();
    } catch (const NakamaSocketError& error) {
        EXPECT_EQ(error.Code(), 4);
        EXPECT_EQ(std::string(error.what()), "Match not found");
    }
    EXPECT_EQ(webSocket->Sent(1)["match_leave"], json::parse(R"({"match_id":"m-0."})"));
}

TEST_F(NakamaSocketTest, MatchDataGoesOutWithoutCidInCallOrderWithOpCodeAsString) {
    const std::vector<std::uint8_t> hello = {'h', 'e', 'l', 'l', 'o'};
    Async::Task<void> first = socket.SendMatchStateAsync("m-1.", 100, hello);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold and would round to
    // 9007199254740992; as a string the op code keeps its last digit. The empty payload leaves out
    // the data key.
    Async::Task<void> second = socket.SendMatchStateAsync("m-1.", 9007199254740993, {});
    Async::Task<void> third =
        socket.SendMatchStateAsync("m-1.", 7, {0xff, 0xfe, 0xfd}, {{"u-2", "s-2", "carol", false, ""}});
    Async::Scheduler::Main().RunFrame();

    ASSERT_EQ(webSocket->sent.size(), 3u);
    EXPECT_EQ(webSocket->Sent(0), json::parse(R"({"match_data_send":{"match_id":"m-1.","op_code":"100",
        "data":"aGVsbG8="}})"));
    EXPECT_EQ(webSocket->Sent(1), json::parse(R"({"match_data_send":{"match_id":"m-1.",
        "op_code":"9007199254740993"}})"));
    // The bytes ff fe fd split into the 6-bit values 63, 63, 59 and 61, which Base64 writes as
    // //79 without padding. The presence's last two fields do not go on the wire.
    EXPECT_EQ(webSocket->Sent(2), json::parse(R"({"match_data_send":{"match_id":"m-1.","op_code":"7",
        "data":"//79","presences":[{"user_id":"u-2","session_id":"s-2","username":"carol"}]}})"));
    EXPECT_TRUE(first.IsSucceeded() && second.IsSucceeded() && third.IsSucceeded());
}

// Plain vectors are enough here, because each delivery is joined before the next one starts.
TEST_F(NakamaSocketTest, ReceivedMatchDataIsRaisedOnTheSocketThread) {
    std::vector<NakamaMatchState> states;
    std::vector<std::thread::id> threads;
    socket.OnMatchState().Add([&](const NakamaMatchState& state) {
        states.push_back(state);
        threads.push_back(std::this_thread::get_id());
    });

    const std::thread::id socketThread = webSocket->ServerSends(R"({"match_data":{"match_id":"m-1.",
        "presence":{"user_id":"u-2","session_id":"s-2","username":"carol"},"op_code":"7","data":"aGVsbG8=",
        "reliable":true}})");
    // The op code is a number here and a string in the other two messages; both forms must be
    // read. With data, presence and reliable absent, the state is still raised, with no bytes and
    // both flags false.
    webSocket->ServerSends(R"({"match_data":{"match_id":"m-1.","op_code":12}})");
    webSocket->ServerSends(R"({"match_data":{"match_id":"m-1.","op_code":"5","data":"//79"}})");

    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(threads[0], socketThread);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(states[0].opCode, 7);
    EXPECT_EQ(states[0].state, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_TRUE(states[0].hasPresence);
    EXPECT_EQ(states[0].presence.username, "carol");
    EXPECT_TRUE(states[0].reliable);
    EXPECT_EQ(states[1].opCode, 12);
    EXPECT_TRUE(states[1].state.empty());
    EXPECT_FALSE(states[1].hasPresence);
    EXPECT_FALSE(states[1].reliable);
    EXPECT_EQ(states[2].state, (std::vector<std::uint8_t>{0xff, 0xfe, 0xfd}));
}

// Four messages fail in different ways: data that is not Base64, an op code that is not a number,
// text that is not JSON, and a server error with no cid to tie it to a request. Each gives one
// OnError report, and none stops the last message, the only one received.
TEST_F(NakamaSocketTest, MalformedMatchDataIsDroppedAndReportedWhileTheStreamGoesOn) {
    int received = 0;
    std::vector<std::string> errors;
    socket.OnMatchState().Add([&](const NakamaMatchState&) { ++received; });
    socket.OnError().Add([&](const std::string& message) { errors.push_back(message); });

    webSocket->ServerSends(R"({"match_data":{"match_id":"m-1.","op_code":"7","data":"***"}})");
    webSocket->ServerSends(R"({"match_data":{"match_id":"m-1.","op_code":"seven"}})");
    webSocket->ServerSends("not json");
    webSocket->ServerSends(R"({"error":{"code":3,"message":"Invalid match ID"}})");
    webSocket->ServerSends(R"({"match_data":{"match_id":"m-1.","op_code":"8"}})");

    EXPECT_EQ(received, 1);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[3], "error 3: Invalid match ID");
}

TEST_F(NakamaSocketTest, PresenceEventsCarryJoinsAndLeaves) {
    std::vector<NakamaMatchPresenceEvent> events;
    socket.OnMatchPresence().Add([&](const NakamaMatchPresenceEvent& event) { events.push_back(event); });

    // The first event has no leaves key, which must read as an empty list. Neither presence has a
    // session_id, and both are still delivered.
    webSocket->ServerSends(
        R"({"match_presence_event":{"match_id":"m-1.","joins":[{"user_id":"u-2","username":"c"}]}})");
    webSocket->ServerSends(R"({"match_presence_event":{"match_id":"m-1.","leaves":[{"user_id":"u-3"}]}})");

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].matchId, "m-1.");
    ASSERT_EQ(events[0].joins.size(), 1u);
    EXPECT_EQ(events[0].joins[0].userId, "u-2");
    EXPECT_TRUE(events[0].leaves.empty());
    ASSERT_EQ(events[1].leaves.size(), 1u);
    EXPECT_EQ(events[1].leaves[0].userId, "u-3");
}

TEST_F(NakamaSocketTest, RemovedHandlerHearsNothingMore) {
    int calls = 0;
    const auto subscription = socket.OnMatchState().Add([&](const NakamaMatchState&) { ++calls; });
    webSocket->ServerSends(R"({"match_data":{"op_code":"1"}})");
    // Remove takes the value that Add returned and answers true for a handler still registered;
    // the same message sent again then leaves calls at 1.
    EXPECT_TRUE(socket.OnMatchState().Remove(subscription));
    webSocket->ServerSends(R"({"match_data":{"op_code":"1"}})");
    EXPECT_EQ(calls, 1);
}

// The close must do two things: reach OnClosed with its code, and fail the join that still waits
// for a reply.
TEST_F(NakamaSocketTest, ClosingFailsWaitingRequestsAndRaisesClosed) {
    std::vector<int> codes;
    socket.OnClosed().Add([&](int code, const std::string&) { codes.push_back(code); });
    Async::Task<NakamaMatch> join = socket.JoinMatchAsync("m-4.");

    webSocket->ServerCloses(1006, "");
    Async::Scheduler::Main().RunFrame();

    ASSERT_TRUE(join.IsFaulted());
    EXPECT_EQ(Async::DescribeException(join.Exception()), "The game-server socket closed");
    EXPECT_EQ(codes, std::vector<int>{1006});
    EXPECT_FALSE(socket.IsConnected());

    // A request made after the close fails with another text than the one that was waiting, so the
    // two cases can be told apart.
    Async::Task<NakamaMatch> late = socket.JoinMatchAsync("m-4.");
    Async::Scheduler::Main().RunFrame();
    EXPECT_EQ(Async::DescribeException(late.Exception()), "The game-server socket is not connected");
    Async::Task<void> data = socket.SendMatchStateAsync("m-4.", 100, {1});
    // Checked without running a frame, so the failure has to be in the task as soon as the call
    // returns.
    EXPECT_TRUE(data.IsFaulted());
    (void)data.Exception();
}

TEST_F(NakamaSocketTest, RequestWithoutReplyFailsAfterTheTimeoutAndALateReplyIsIgnored) {
    Async::Task<NakamaMatch> join = socket.JoinMatchAsync("m-5.");
    const std::string cid = webSocket->Sent(0)["cid"];

    // The clock starts at 100 and the limit is 10 s: at 109.5 the request has waited 9.5 s and
    // must still be open, at 110.5 it has waited 10.5 s and must have failed.
    clock->Advance(9.5);
    Async::Scheduler::Main().RunFrame();
    EXPECT_FALSE(join.IsCompleted());
    clock->Advance(1.0);
    Async::Scheduler::Main().RunFrame();

    ASSERT_TRUE(join.IsFaulted());
    EXPECT_EQ(Async::DescribeException(join.Exception()),
              "No reply from the game server to match_join within 10 s");
    // The task is already faulted, so this reply finds nobody waiting; it must pass through the
    // handler and the next frame without an exception.
    webSocket->ServerSends(R"({"cid":")" + cid + R"(","match":{"match_id":"m-5."}})");
    Async::Scheduler::Main().RunFrame();
}

TEST(NakamaSocketOverWebSocket, JoinsReceivesOnTheSocketThreadAndSendsOverARealConnection) {
    namespace beast = boost::beast;
    namespace websocket = beast::websocket;
    using boost::asio::ip::tcp;
    // Declared before the server, because the scenario writes it by reference on a thread that the
    // server's destructor joins.
    std::string upgradeTarget;
    Testing::ScenarioServer server([&](Testing::ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        beast::http::request<beast::http::string_body> upgrade;
        beast::flat_buffer buffer;
        // The upgrade is read by hand to get at its target, then handed to accept, which answers
        // it without reading another.
        beast::http::read(socket, buffer, upgrade);
        {
            std::lock_guard lock(host.mutex);
            upgradeTarget = std::string(upgrade.target());
        }
        ws.accept(upgrade);
        ws.text(true);
        beast::flat_buffer joinBuffer;
        ws.read(joinBuffer);
        const json join = json::parse(beast::buffers_to_string(joinBuffer.data()));
        ws.write(boost::asio::buffer(
            json{{"cid", join["cid"]}, {"match", {{"match_id", join["match_join"]["match_id"]}, {"size", 0}}}}
                .dump()));
        ws.write(boost::asio::buffer(
            std::string(R"({"match_data":{"match_id":"m.","op_code":"3","data":"AQID"}})")));
        // Has no exit of its own: when the client closes, read throws and ScenarioServer catches
        // it. The lock is taken after read, so the test can look at received while this thread
        // waits.
        for (;;) {
            beast::flat_buffer next;
            ws.read(next);
            std::lock_guard lock(host.mutex);
            host.received.push_back(beast::buffers_to_string(next.data()));
        }
    });
    const std::string payload = Engine::Base64::Encode(json{{"uid", "u-1"}, {"exp", 4102444800}}.dump());
    const NakamaSession session = NakamaSession::Restore("e30." + payload + ".sig", "", false);
    // Atomic because the socket's thread writes them while the main thread polls. They stand
    // outside the block below, so they outlive the socket whose handler refers to them.
    std::atomic<int> states{0};
    std::atomic<bool> onMainThread{false};
    {
        // The empty path leaves only scheme, host and port; the socket adds /ws itself, as the
        // upgrade target shows.
        NakamaSocket socket(std::make_shared<WebSocketClient>(), server.Url(""));
        socket.OnMatchState().Add([&](const NakamaMatchState& state) {
            onMainThread = onMainThread || Async::Scheduler::Main().IsMainThread();
            // AQID is Base64 for the bytes 1, 2, 3, so a count of 1 shows that op code and payload
            // both came through.
            if (state.opCode == 3 && state.state == std::vector<std::uint8_t>{1, 2, 3}) {
                ++states;
            }
        });

        Async::Task<void> connected = socket.ConnectAsync(session);
        ASSERT_TRUE(Testing::RunUntilDone(connected));
        connected.Result();
        Async::Task<NakamaMatch> join = socket.JoinMatchAsync("m.");
        ASSERT_TRUE(Testing::RunUntilDone(join));
        EXPECT_EQ(join.Result().matchId, "m.");
        ASSERT_TRUE(Testing::RunFramesUntil([&] { return states.load() == 1; }));
        Async::Task<void> sent = socket.SendMatchStateAsync("m.", 100, {'h', 'i'});
        ASSERT_TRUE(Testing::RunUntilDone(sent));
        // A finished send does not mean that the server has read the message, so the test waits
        // for the record before it closes.
        ASSERT_TRUE(Testing::RunFramesUntil([&] {
            std::lock_guard lock(server.mutex);
            return !server.received.empty();
        }));
        Async::Task<void> closed = socket.CloseAsync();
        ASSERT_TRUE(Testing::RunUntilDone(closed));
    }
    Async::Scheduler::Main().Clear();

    EXPECT_FALSE(onMainThread.load());
    // Declared after server and therefore released first; the server's destructor locks the same
    // mutex in Release.
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(json::parse(server.received.at(0)),
              json::parse(R"({"match_data_send":{"match_id":"m.","op_code":"100","data":"aGk="}})"));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(upgradeTarget.rfind("/ws?lang=en&status=true&token=", 0), 0u);
    EXPECT_NE(upgradeTarget.find("&format=json"), std::string::npos);
}

}  // namespace
}  // namespace Engine::Net
