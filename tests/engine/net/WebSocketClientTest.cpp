/*
 * Tests WebSocketClient, mostly over real local connections. A scenario plays the server with
 * blocking Beast calls on the ScenarioServer's own thread, while the test body starts client tasks
 * and runs scheduler frames until they finish or a time limit passes. Client events are gathered
 * in Seen and the server's findings in ScenarioServer, each behind its own mutex. Declaration
 * order matters: the client is destroyed first, then Seen, then the server, which joins its
 * thread.
 */
#include "engine/async/Scheduler.h"
#include "engine/net/WebSocketClient.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/ScenarioServer.h"
#include "tests/engine/net/TestCertificate.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Testing::RunFramesUntil;
using Testing::RunUntilDone;
using Testing::ScenarioServer;

// What the client's handlers saw, from the socket's thread.
struct Seen {
    // Guards all the fields below, which the client's thread writes while the test polls.
    std::mutex mutex;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    int opens = 0;
    int closes = 0;
    int closeCode = 0;
    std::string closeReason;
    bool anyOnMainThread = false;

    WebSocketHandlers Handlers() {
        // Called with the mutex held, since anyOnMainThread is a plain bool. The flag is never
        // reset, so a single callback on the main thread is enough to show.
        auto note = [this] {
            if (Async::Scheduler::Main().IsMainThread()) {
                anyOnMainThread = true;
            }
        };
        WebSocketHandlers handlers;
        // The handlers keep a pointer to this Seen, so it has to outlive the client they are given
        // to.
        handlers.onOpen = [this, note] {
            std::lock_guard lock(mutex);
            note();
            ++opens;
        };
        handlers.onMessage = [this, note](std::string message) {
            std::lock_guard lock(mutex);
            note();
            messages.push_back(std::move(message));
        };
        handlers.onClose = [this, note](int code, std::string reason) {
            std::lock_guard lock(mutex);
            note();
            ++closes;
            closeCode = code;
            closeReason = std::move(reason);
        };
        handlers.onError = [this, note](std::string message) {
            std::lock_guard lock(mutex);
            note();
            errors.push_back(std::move(message));
        };
        return handlers;
    }
    // Locks for a single read, so a test can poll it between frames without holding up the
    // client's callbacks.
    int Closes() {
        std::lock_guard lock(mutex);
        return closes;
    }
    std::size_t MessageCount() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

class WebSocketClientTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are gone, so that work left in the shared scheduler does
    // not carry over into the next test.
    void TearDown() override { Async::Scheduler::Main().Clear(); }

    // Stays void because gtest's ASSERT macros leave a function with a plain return. Result
    // rethrows a failed connect, so its text reaches the test report.
    void Connect(WebSocketClient& client, const std::string& url) {
        Async::Task<void> connected = client.ConnectAsync(url, {}, 5);
        ASSERT_TRUE(RunUntilDone(connected));
        connected.Result();
        ASSERT_TRUE(client.IsOpen());
    }

    // Accepts the upgrade and records what the client asked for.
    static void Accept(ScenarioServer& server, websocket::stream<tcp::socket&>& ws) {
        // Reading from the TCP layer keeps the request at hand; accept then answers it without
        // reading another. A missing Authorization field is recorded as an empty string.
        http::request<http::string_body> request;
        beast::flat_buffer buffer;
        http::read(ws.next_layer(), buffer, request);
        {
            // Recorded before accept, so the values are in place by the time the client's connect
            // can succeed.
            std::lock_guard lock(server.mutex);
            server.upgradeTarget = std::string(request.target());
            server.upgradeAuthorization = std::string(request[http::field::authorization]);
        }
        ws.accept(request);
    }
};

TEST_F(WebSocketClientTest, SendsBurstsWholeAndInCallOrderAndRaisesMessagesOnItsOwnThread) {
    constexpr int COUNT = 200;
    ScenarioServer server([&](ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        Accept(host, ws);
        for (int i = 0; i < COUNT; ++i) {
            beast::flat_buffer buffer;
            ws.read(buffer);
            std::lock_guard lock(host.mutex);
            host.received.push_back(beast::buffers_to_string(buffer.data()));
        }
        ws.text(true);
        ws.write(asio::buffer(std::string("done")));
        beast::flat_buffer rest;
        beast::error_code ec;
        // Keeps the connection up until the client goes; the error code stops that expected end
        // from throwing.
        ws.read(rest, ec);
    });
    Seen seen;
    WebSocketClient client;
    client.SetHandlers(seen.Handlers());
    HttpHeaders headers{{"Authorization", "Bearer token-1"}};
    // The query must reach the server as written, with %2B neither decoded nor encoded again.
    Async::Task<void> connected = client.ConnectAsync(server.Url("/ws?format=json&token=a%2Bb"), headers, 5);
    ASSERT_TRUE(RunUntilDone(connected));
    connected.Result();

    std::vector<Async::Task<void>> sends;
    // Starts all sends without waiting for any, so they can queue up in the client. The padding
    // grows by 7 bytes each time, from 0 to 199 * 7 = 1393, so a cut, merged or swapped message
    // would not match the text expected at its index.
    for (int i = 0; i < COUNT; ++i) {
        sends.push_back(client.SendAsync("message " + std::to_string(i) +
                                         std::string(static_cast<std::size_t>(i * 7), 'x')));
    }
    // The server writes "done" only after 200 reads, so this message also shows that everything
    // has arrived.
    ASSERT_TRUE(RunFramesUntil([&] { return seen.MessageCount() == 1; }));
    ASSERT_TRUE(RunFramesUntil([&] {
        return std::all_of(sends.begin(), sends.end(), [](const auto& send) { return send.IsCompleted(); });
    }));

    for (const auto& send : sends) {
        EXPECT_TRUE(send.IsSucceeded());
    }
    // Released before the server is destroyed, whose destructor takes this mutex.
    std::lock_guard lock(server.mutex);
    ASSERT_EQ(server.received.size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(server.received[static_cast<std::size_t>(i)],
                  "message " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 7), 'x'));
    }
    EXPECT_EQ(server.upgradeTarget, "/ws?format=json&token=a%2Bb");
    EXPECT_EQ(server.upgradeAuthorization, "Bearer token-1");
    std::lock_guard seenLock(seen.mutex);
    EXPECT_EQ(seen.opens, 1);
    EXPECT_EQ(seen.messages, std::vector<std::string>{"done"});
    EXPECT_FALSE(seen.anyOnMainThread);
}

TEST_F(WebSocketClientTest, AnswersPingFramesWithPongs) {
    ScenarioServer server([&](ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        Accept(host, ws);
        // Beast calls this from inside a read, so the pong is noticed during the read below. That
        // read must run before host.mutex is locked, as the callback takes the same non-recursive
        // mutex.
        ws.control_callback([&](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::pong) {
                std::lock_guard lock(host.mutex);
                host.pongSeen = true;
            }
        });
        ws.ping("are you there");
        ws.text(true);
        ws.write(asio::buffer(std::string("pinged")));
        // The pong was written before the client read "pinged", so it arrives before "ack".
        beast::flat_buffer buffer;
        ws.read(buffer);
        std::lock_guard lock(host.mutex);
        host.received.push_back(beast::buffers_to_string(buffer.data()));
    });
    Seen seen;  // outlives the client, whose thread writes to it
    WebSocketClient client;
    client.SetHandlers(seen.Handlers());
    Connect(client, server.Url());

    ASSERT_TRUE(RunFramesUntil([&] { return seen.MessageCount() == 1; }));
    Async::Task<void> ack = client.SendAsync("ack");
    ASSERT_TRUE(RunFramesUntil([&] {
        std::lock_guard lock(server.mutex);
        return !server.received.empty();
    }));

    // The pong is handled before "ack" is recorded, so pongSeen is settled once received is no
    // longer empty.
    std::lock_guard lock(server.mutex);
    EXPECT_TRUE(server.pongSeen);
}

TEST_F(WebSocketClientTest, CloseIsAnsweredAndRaisesCloseWithTheCode) {
    ScenarioServer server([&](ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        Accept(host, ws);
        beast::flat_buffer buffer;
        beast::error_code ec;
        ws.read(buffer, ec);  // answers the client's close frame
    });
    Seen seen;  // outlives the client, whose thread writes to it
    WebSocketClient client;
    client.SetHandlers(seen.Handlers());
    Connect(client, server.Url());

    Async::Task<void> closed = client.CloseAsync();
    ASSERT_TRUE(RunUntilDone(closed));

    EXPECT_TRUE(closed.IsSucceeded());
    EXPECT_FALSE(client.IsOpen());
    // The close event is waited for on its own, so the test does not depend on it coming before
    // the task's completion.
    ASSERT_TRUE(RunFramesUntil([&] { return seen.Closes() == 1; }));
    std::lock_guard lock(seen.mutex);
    // 1000 is the WebSocket code for a normal closure; CloseAsync was given no other.
    EXPECT_EQ(seen.closeCode, 1000);
    EXPECT_TRUE(seen.errors.empty());
    EXPECT_FALSE(seen.anyOnMainThread);
}

TEST_F(WebSocketClientTest, CloseToAPeerThatNeverAnswersEndsWithinTheCloseTimeout) {
    ScenarioServer server([&](ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        Accept(host, ws);
        host.WaitForRelease();  // reads nothing, answers nothing
    });
    WebSocketClientDef def;
    // Kept short to tell the client's limit from the peer's: WaitForRelease holds on for up to 10
    // s, while the close must end in under 2 s.
    def.closeTimeoutSeconds = 0.3;
    Seen seen;
    WebSocketClient client(def);
    client.SetHandlers(seen.Handlers());
    Connect(client, server.Url());
    // Sent before the close, so it must still succeed although the peer's scenario never reads it;
    // the send that follows the close must fail.
    Async::Task<void> queuedBeforeClose = client.SendAsync("last words");

    const auto started = std::chrono::steady_clock::now();
    Async::Task<void> closed = client.CloseAsync();
    ASSERT_TRUE(RunUntilDone(closed, std::chrono::seconds(5)));
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_TRUE(closed.IsSucceeded());
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_FALSE(client.IsOpen());
    ASSERT_TRUE(RunUntilDone(queuedBeforeClose));
    EXPECT_TRUE(queuedBeforeClose.IsSucceeded());
    Async::Task<void> afterClose = client.SendAsync("too late");
    ASSERT_TRUE(RunUntilDone(afterClose));
    EXPECT_EQ(Async::DescribeException(afterClose.Exception()), "WebSocket is not open");
    EXPECT_EQ(seen.Closes(), 1);
}

TEST_F(WebSocketClientTest, PeerCloseRaisesCloseWithItsCodeAndReason) {
    ScenarioServer server([&](ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        Accept(host, ws);
        beast::flat_buffer buffer;
        ws.read(buffer);
        // Waiting for "go" holds this back until Connect has seen the client open. 4000 has no
        // name in close_code, hence the cast; it lies in the range left to applications.
        ws.close(websocket::close_reason(static_cast<websocket::close_code>(4000), "bye"));
    });
    Seen seen;  // outlives the client, whose thread writes to it
    WebSocketClient client;
    client.SetHandlers(seen.Handlers());
    Connect(client, server.Url());
    Async::Task<void> sent = client.SendAsync("go");

    ASSERT_TRUE(RunFramesUntil([&] { return seen.Closes() == 1; }));

    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.closeCode, 4000);
    EXPECT_EQ(seen.closeReason, "bye");
    EXPECT_FALSE(client.IsOpen());
}

TEST_F(WebSocketClientTest, LostConnectionRaisesErrorThenAbnormalClose) {
    ScenarioServer server([&](ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        Accept(host, ws);
        beast::flat_buffer buffer;
        ws.read(buffer);
        socket.close();  // no close frame
    });
    Seen seen;  // outlives the client, whose thread writes to it
    WebSocketClient client;
    client.SetHandlers(seen.Handlers());
    Connect(client, server.Url());
    Async::Task<void> sent = client.SendAsync("go");

    ASSERT_TRUE(RunFramesUntil([&] { return seen.Closes() == 1; }));

    std::lock_guard lock(seen.mutex);
    // 1006 never travels in a close frame; the client reports it itself when the connection ends
    // without one.
    EXPECT_EQ(seen.closeCode, 1006);
    EXPECT_EQ(seen.errors.size(), 1u);
}

TEST_F(WebSocketClientTest, DeclinedUpgradeFailsTheConnectWithTheStatus) {
    ScenarioServer server([](ScenarioServer&, tcp::socket& socket) {
        http::request<http::string_body> request;
        beast::flat_buffer buffer;
        http::read(socket, buffer, request);
        // A plain HTTP answer declines the upgrade; its status and its body must both turn up in
        // the client's error text.
        http::response<http::string_body> reply(http::status::unauthorized, request.version());
        reply.body() = "Missing or invalid token";
        reply.prepare_payload();
        http::write(socket, reply);
    });
    Seen seen;  // outlives the client, whose thread writes to it
    WebSocketClient client;
    client.SetHandlers(seen.Handlers());

    Async::Task<void> connected = client.ConnectAsync(server.Url(), {}, 5);
    ASSERT_TRUE(RunUntilDone(connected));

    ASSERT_TRUE(connected.IsFaulted());
    EXPECT_EQ(Async::DescribeException(connected.Exception()),
              "WebSocket handshake declined: HTTP 401 Missing or invalid token");
    EXPECT_FALSE(client.IsOpen());
    std::lock_guard lock(seen.mutex);
    // The connection never opened, so neither event may be raised: the failure is told through the
    // task.
    EXPECT_EQ(seen.opens, 0);
    EXPECT_EQ(seen.closes, 0);
}

TEST_F(WebSocketClientTest, PeerThatNeverAnswersTheUpgradeTimesOutTheConnect) {
    // TCP connects, but nothing is read or written after that, so it is the wait for the upgrade
    // that runs out.
    ScenarioServer server([&](ScenarioServer& host, tcp::socket&) { host.WaitForRelease(); });
    WebSocketClient client;

    const auto started = std::chrono::steady_clock::now();
    Async::Task<void> connected = client.ConnectAsync(server.Url(), {}, 0.3);
    ASSERT_TRUE(RunUntilDone(connected, std::chrono::seconds(5)));

    ASSERT_TRUE(connected.IsFaulted());
    EXPECT_NE(Async::DescribeException(connected.Exception()).find("timed out"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // The client may try again once the attempt has ended.
    Async::Task<void> again = client.ConnectAsync("ws://127.0.0.1:1/ws", {}, 1);
    // Uses the same client again and relies on nothing listening on port 1, so the error must come
    // from connecting and not from the earlier attempt.
    ASSERT_TRUE(RunUntilDone(again));
    EXPECT_NE(Async::DescribeException(again.Exception()).find("connect failed"), std::string::npos);
}

TEST_F(WebSocketClientTest, WssPeerWithAnUntrustedCertificateIsRefused) {
    const Testing::TestCertificate certificate = Testing::TestCertificate::SelfSigned();
    // Like the certificate, declared before the server, whose thread uses both by reference until
    // it is joined.
    std::atomic<bool> upgraded{false};
    ScenarioServer server([&](ScenarioServer&, tcp::socket& socket) {
        asio::ssl::context tls(asio::ssl::context::tls_server);
        tls.use_certificate_chain(asio::buffer(certificate.certificatePem));
        tls.use_private_key(asio::buffer(certificate.privateKeyPem), asio::ssl::context::pem);
        websocket::stream<asio::ssl::stream<tcp::socket&>> ws(socket, tls);
        // Throws when the client breaks off the handshake, so upgraded stays false; ScenarioServer
        // catches the exception.
        ws.next_layer().handshake(asio::ssl::stream_base::server);
        ws.accept();
        upgraded = true;
    });
    WebSocketClient client;
    std::string url = server.Url();
    url.replace(0, 2, "wss");

    Async::Task<void> connected = client.ConnectAsync(url, {}, 5);
    ASSERT_TRUE(RunUntilDone(connected));

    ASSERT_TRUE(connected.IsFaulted());
    EXPECT_NE(Async::DescribeException(connected.Exception()).find("certificate verify failed"),
              std::string::npos)
        << Async::DescribeException(connected.Exception());
    EXPECT_FALSE(upgraded.load());
}

// In turn: two wrong schemes, no scheme, and an empty host. Each refusal must arrive as a faulted
// task, not as an exception from the call, and must leave the client usable for the next URL.
TEST_F(WebSocketClientTest, RefusesUrlsThatAreNotWebSocketUrls) {
    WebSocketClient client;
    for (const std::string url :
         {"http://127.0.0.1:7350/ws", "file:///tmp/x", "127.0.0.1:7350", "ws://:80/"}) {
        Async::Task<void> connected = client.ConnectAsync(url, {}, 1);
        ASSERT_TRUE(RunUntilDone(connected)) << url;
        EXPECT_TRUE(connected.IsFaulted()) << url;
        (void)connected.Exception();
    }
}

TEST_F(WebSocketClientTest, DestroyingAnOpenClientRaisesNothingAndFailsWaitingTasks) {
    ScenarioServer server([&](ScenarioServer& host, tcp::socket& socket) {
        websocket::stream<tcp::socket&> ws(socket);
        Accept(host, ws);
        beast::flat_buffer buffer;
        beast::error_code ec;
        ws.read(buffer, ec);
    });
    Seen seen;
    // Lives outside the block, so the task can still be checked once its client is gone.
    Async::Task<void> closing;
    {
        WebSocketClient client;
        client.SetHandlers(seen.Handlers());
        Connect(client, server.Url());
        // Not waited for here: the client is destroyed right after the close is requested.
        closing = client.CloseAsync();
    }
    // The task has to finish even though its client is gone; one left pending would run into the
    // 10 s limit.
    ASSERT_TRUE(RunUntilDone(closing));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.closes, 0);
}

}  // namespace
}  // namespace Engine::Net
