#pragma once
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace DevserverTests {

struct HttpResult {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // lower-case names
    nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// One HTTP/1.1 request to 127.0.0.1 on a fresh connection; fails the test on a transport error.
HttpResult Request(std::uint16_t port, const std::string& method, const std::string& target,
                   const std::string& body, const std::map<std::string, std::string>& headers = {});

// Writes text (a whole request) on a fresh connection to 127.0.0.1 and gives every byte the server
// sent before it closed the connection, or before 5 s passed.
std::string Exchange(std::uint16_t port, const std::string& text);

std::string BasicAuth(const std::string& user);

// A WebSocket client for the game server's realtime socket. Every wait is bounded.
class TestSocket {
public:
    TestSocket();
    ~TestSocket();
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    // Performs the upgrade; false when the server refused it (HandshakeStatus tells the HTTP status).
    bool Connect(std::uint16_t port, const std::string& target);
    int HandshakeStatus() const;

    void SendText(const std::string& text);
    void SendBinary(const std::string& bytes);
    // The next text message, or nullopt when the socket closed or nothing came in time (see Closed()).
    std::optional<std::string> Read(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // The first message that satisfies predicate (JSON-parsed), skipping others; null JSON on failure.
    nlohmann::json ReadUntil(const std::function<bool(const nlohmann::json&)>& predicate,
                             std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True once a read ended because the server closed the connection (not because time ran out).
    bool Closed() const;
    bool TimedOut() const;
    // The close code the server sent, when it sent a close frame.
    int CloseCode() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace DevserverTests
