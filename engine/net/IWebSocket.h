#pragma once
#include "engine/async/Task.h"
#include "engine/net/HttpHeaders.h"

#include <functional>
#include <string>

namespace Engine::Net {

// What a WebSocket reports. Every handler is raised on the socket's own thread, never on the main
// thread; a handler that touches main-thread state hands its work over. Any handler may be empty.
struct WebSocketHandlers {
    // The opening handshake succeeded; raised before the connect task completes.
    std::function<void()> onOpen;
    // One complete message (text or binary), in arrival order.
    std::function<void(std::string message)> onMessage;
    // The connection ended after it had opened: code and reason of the peer's close frame, or 1006
    // and an empty reason when the connection was lost without one. Raised once per connection.
    std::function<void(int code, std::string reason)> onClose;
    // A transport failure of an open connection; onClose follows.
    std::function<void(std::string message)> onError;
};

// A client WebSocket connection to a ws:// or wss:// URL. Main-thread API; its tasks complete on the
// main thread. It may connect again once a connection has ended.
class IWebSocket {
public:
    virtual ~IWebSocket() = default;

    // Replaces the handlers. A handler being raised on the socket thread at that moment still
    // finishes; the next event uses the new ones.
    virtual void SetHandlers(WebSocketHandlers handlers) = 0;

    // Opens the connection; fails (with the reason) on a refused or failed handshake, or when it has
    // not opened within timeoutSeconds. Fails at once while a connection is open or opening.
    virtual Async::Task<void> ConnectAsync(std::string url, HttpHeaders headers, double timeoutSeconds) = 0;

    // Queues one text message. Messages go out whole and in call order; the task completes when the
    // message has been written, or fails when the connection is not open or ends first.
    virtual Async::Task<void> SendAsync(std::string text) = 0;

    // Sends the close frame after the messages queued before it and waits for the peer's answer for
    // a bounded time, after which the connection is dropped. Completes once the connection has ended;
    // at once when there is none.
    virtual Async::Task<void> CloseAsync() = 0;

    virtual bool IsOpen() const = 0;
};

}  // namespace Engine::Net
