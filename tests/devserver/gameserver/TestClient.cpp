/*
 * Gives the tests blocking HTTP and WebSocket calls built on asynchronous Boost.Beast operations,
 * because the timeouts of tcp_stream apply only to those. A plain HTTP exchange owns its
 * io_context and connection, chains connect, write and read as callbacks, and runs the loop until
 * no work is left. The WebSocket client keeps its loop between calls but turns it only inside
 * them, each time until a local done flag is set. Nothing is therefore received, and no close is
 * noticed, until a test reads.
 */
#include "tests/devserver/gameserver/TestClient.h"

#include "devserver/gameserver/Encoding.h"
#include "engine/core/Base64.h"

#include <gtest/gtest.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <array>
#include <functional>

namespace DevserverTests {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

HttpResult Request(std::uint16_t port, const std::string& method, const std::string& target,
                   const std::string& body, const std::map<std::string, std::string>& headers) {
    asio::io_context context;
    beast::tcp_stream stream(context);
    // One deadline covers connect, write and read together, since it is not renewed between them.
    stream.expires_after(std::chrono::seconds(10));
    HttpResult result;
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1");
    // Caller headers come after Host and set() replaces, so a test can override it.
    for (const auto& [name, value] : headers) {
        request.set(name, value);
    }
    request.body() = body;
    // Derives Content-Length from the body, so the body has to be in place first.
    request.prepare_payload();
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    beast::error_code failure;
    stream.async_connect(
        tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), [&](beast::error_code error) {
            if (error) {
                failure = error;
                return;
            }
            http::async_write(stream, request, [&](beast::error_code writeError, std::size_t) {
                if (writeError) {
                    failure = writeError;
                    return;
                }
                http::async_read(stream, buffer, response,
                                 [&](beast::error_code readError, std::size_t) { failure = readError; });
            });
        });
    // Returns once a callback starts no further operation. The callbacks hold references to
    // locals, so the loop must finish before the function does.
    context.run();
    // Only transport errors count as failures here; an HTTP error status is an ordinary result for
    // the test to judge.
    EXPECT_FALSE(failure) << method << " " << target << ": " << failure.message();
    result.status = static_cast<int>(response.result_int());
    result.body = response.body();
    // Names are lowercased so that lookups need not match the server's spelling. If a header is
    // repeated, the last value wins.
    for (const auto& field : response) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        result.headers[name] = std::string(field.value());
    }
    return result;
}

// Sends the text byte for byte, so it need not be valid HTTP, and returns everything received
// until the peer closes or five seconds pass. A peer that keeps the connection open costs the full
// wait, but its bytes are still returned.
std::string Exchange(std::uint16_t port, const std::string& text) {
    asio::io_context context;
    beast::tcp_stream stream(context);
    stream.expires_after(std::chrono::seconds(5));
    std::string received;
    std::array<char, 4096> chunk{};
    // Kept in a named function so that the callback can start the next read. Bytes are appended
    // before the error is checked, and one chunk suffices because only one read is pending at a
    // time.
    std::function<void()> readMore = [&] {
        stream.async_read_some(asio::buffer(chunk), [&](beast::error_code error, std::size_t count) {
            received.append(chunk.data(), count);
            if (!error) {
                readMore();
            }
        });
    };
    stream.async_connect(
        tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), [&](beast::error_code error) {
            if (error) {
                ADD_FAILURE() << "connect: " << error.message();
                return;
            }
            asio::async_write(stream, asio::buffer(text), [&](beast::error_code writeError, std::size_t) {
                if (!writeError) {
                    readMore();
                }
            });
        });
    context.run();
    return received;
}

// Nothing follows the colon, which means an empty password.
std::string BasicAuth(const std::string& user) {
    return "Basic " + Engine::Base64::Encode(user + ":");
}

struct TestSocket::State {
    // Must stay ahead of the socket, which is built on it and has to be destroyed before it.
    asio::io_context context;
    websocket::stream<beast::tcp_stream> socket{context};
    websocket::response_type handshakeResponse;
    beast::flat_buffer buffer;
    // Set by any failed read, timeouts included; timedOut tells the two apart.
    bool closed = false;
    bool timedOut = false;
    bool connected = false;

    // Runs the loop until done is set or the stream's deadline closes it.
    void RunUntil(const bool& done) {
        // A loop that ran out of work stays stopped, and run_one() would return 0 at once without
        // this.
        context.restart();
        while (!done && context.run_one() > 0) {
        }
    }
};

TestSocket::TestSocket() : state(std::make_unique<State>()) {}

// Drops the TCP connection without a WebSocket close handshake, so the destructor never waits for
// the server.
TestSocket::~TestSocket() {
    if (state->connected && !state->closed) {
        beast::error_code ignored;
        beast::get_lowest_layer(state->socket).socket().close(ignored);
    }
}

bool TestSocket::Connect(std::uint16_t port, const std::string& target) {
    auto& lowest = beast::get_lowest_layer(state->socket);
    // The five seconds cover both the TCP connect and the upgrade.
    lowest.expires_after(std::chrono::seconds(5));
    bool done = false;
    beast::error_code failure;
    lowest.async_connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port),
                         [&](beast::error_code error) {
                             if (error) {
                                 failure = error;
                                 done = true;
                                 return;
                             }
                             state->socket.async_handshake(state->handshakeResponse, "127.0.0.1", target,
                                                           [&](beast::error_code shake) {
                                                               failure = shake;
                                                               done = true;
                                                           });
                         });
    state->RunUntil(done);
    state->connected = done && !failure;
    // Clears the setup deadline so that it cannot expire during later use; sends and reads set
    // their own.
    lowest.expires_never();
    return state->connected;
}

// 101 after a successful upgrade. If the server declines, its HTTP status can still be read here
// although Connect returned false.
int TestSocket::HandshakeStatus() const {
    return static_cast<int>(state->handshakeResponse.result_int());
}

void TestSocket::SendText(const std::string& text) {
    state->socket.text(true);
    beast::get_lowest_layer(state->socket).expires_after(std::chrono::seconds(5));
    bool done = false;
    // The buffer only refers to the text, which is fine because the call waits for the write. A
    // failed write also sets done and is not reported.
    state->socket.async_write(asio::buffer(text), [&](beast::error_code, std::size_t) { done = true; });
    state->RunUntil(done);
}

void TestSocket::SendBinary(const std::string& bytes) {
    state->socket.binary(true);
    beast::get_lowest_layer(state->socket).expires_after(std::chrono::seconds(5));
    bool done = false;
    state->socket.async_write(asio::buffer(bytes), [&](beast::error_code, std::size_t) { done = true; });
    state->RunUntil(done);
    state->socket.text(true);
}

// Returns one whole message, or nothing on failure. A timeout ends the connection as well, because
// tcp_stream closes its socket when the deadline passes. A short read that checks for silence must
// therefore be the last use of the socket.
std::optional<std::string> TestSocket::Read(std::chrono::milliseconds timeout) {
    if (state->closed) {
        return std::nullopt;
    }
    beast::get_lowest_layer(state->socket).expires_after(timeout);
    bool done = false;
    beast::error_code failure;
    state->socket.async_read(state->buffer, [&](beast::error_code error, std::size_t) {
        failure = error;
        done = true;
    });
    state->RunUntil(done);
    if (failure) {
        state->closed = true;
        state->timedOut = failure == beast::error::timeout;
        return std::nullopt;
    }
    std::string text = beast::buffers_to_string(state->buffer.data());
    // Reads append to the buffer, so without this the next message would start with the old one.
    state->buffer.consume(state->buffer.size());
    return text;
}

nlohmann::json TestSocket::ReadUntil(const std::function<bool(const nlohmann::json&)>& predicate,
                                     std::chrono::milliseconds timeout) {
    // One deadline spans all messages: with a timeout of 1000 ms and a non-matching message after
    // 300 ms, the next read gets about 700 ms. Messages that do not match are lost to later reads.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return nullptr;
        }
        const auto text = Read(left);
        if (!text) {
            return nullptr;
        }
        // Parsing without exceptions lets text that is not JSON be skipped like any other
        // non-matching message.
        auto json = nlohmann::json::parse(*text, nullptr, false);
        if (!json.is_discarded() && predicate(json)) {
            return json;
        }
    }
}

// True only after a read has failed for a reason other than its deadline.
bool TestSocket::Closed() const {
    return state->closed && !state->timedOut;
}

bool TestSocket::TimedOut() const {
    return state->timedOut;
}

// Comes from the peer's close frame and stays 0 if none was received.
int TestSocket::CloseCode() const {
    return state->socket.reason().code;
}

}  // namespace DevserverTests
