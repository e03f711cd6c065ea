#pragma once
#include "engine/async/Task.h"
#include "engine/net/HttpHeaders.h"
#include "engine/net/IWebSocket.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Engine::Net {

struct WebSocketClientDef {
    // A longer incoming message ends the connection with close code 1009 (16 MiB).
    static constexpr std::size_t MAX_MESSAGE_BYTES = 16u * 1024u * 1024u;

    // How long the closing handshake may take before the connection is dropped.
    double closeTimeoutSeconds = 5.0;
};

// A WebSocket over TCP (ws://) or TLS (wss://, peer and host name always verified) with its own I/O
// thread, on which every handler is raised. Ping frames are answered with pongs while the connection
// is open. Destruction drops any connection without raising handlers and joins the thread; tasks
// still waiting then fail.
class WebSocketClient final : public IWebSocket {
public:
    explicit WebSocketClient(WebSocketClientDef def = {});
    ~WebSocketClient() override;
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    void SetHandlers(WebSocketHandlers handlers) override;
    Async::Task<void> ConnectAsync(std::string url, HttpHeaders headers, double timeoutSeconds) override;
    Async::Task<void> SendAsync(std::string text) override;
    Async::Task<void> CloseAsync() override;
    bool IsOpen() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine::Net
