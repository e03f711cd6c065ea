#pragma once
#include "engine/async/Task.h"
#include "engine/net/IWebSocket.h"
#include "engine/net/NakamaMatch.h"
#include "engine/net/NakamaSession.h"
#include "engine/net/SocketEvent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Net {

struct NakamaSocketDef {
    // How long a request waits for its reply before it fails; 0 or less waits for ever.
    double requestTimeoutSeconds = 10.0;
};

// The game server's realtime socket (JSON envelopes over a WebSocket). Operations are called on the
// main thread and complete there. Requests that expect a reply carry a cid and fail with
// NakamaSocketError when the server answers with an error envelope, and with std::runtime_error when
// the socket is not connected, closes first, or no reply comes in time.
// The events are raised on the socket's own thread: subscribers hand their work to the main thread.
class NakamaSocket final {
public:
    NakamaSocket(std::shared_ptr<IWebSocket> webSocket, std::string baseUrl, NakamaSocketDef def = {});
    ~NakamaSocket();
    NakamaSocket(const NakamaSocket&) = delete;
    NakamaSocket& operator=(const NakamaSocket&) = delete;

    // Opens /ws with the session token, JSON format, the appear-online flag and the language tag.
    Async::Task<void> ConnectAsync(NakamaSession session, bool appearOnline = true,
                                   double timeoutSeconds = 30.0, std::string langTag = "en");
    bool IsConnected() const;

    // Joins a match by id, passing metadata to the match handler; gives the match with self and the
    // users already in it.
    Async::Task<NakamaMatch> JoinMatchAsync(std::string matchId,
                                            std::map<std::string, std::string> metadata = {});
    Async::Task<void> LeaveMatchAsync(std::string matchId);

    // Sends match data to everyone in the match, or only to presences when some are given. No reply
    // comes: the task completes once the message is written. Sends go out in call order.
    Async::Task<void> SendMatchStateAsync(std::string matchId, std::int64_t opCode,
                                          std::vector<std::uint8_t> state,
                                          std::vector<NakamaUserPresence> presences = {});

    // Closes the connection (bounded by the WebSocket's close time-out); requests still waiting fail.
    Async::Task<void> CloseAsync();

    // Match data received from the match.
    SocketEvent<const NakamaMatchState&>& OnMatchState();
    // Users joining and leaving a match.
    SocketEvent<const NakamaMatchPresenceEvent&>& OnMatchPresence();
    // The connection ended: close code and reason (1006 when it was lost).
    SocketEvent<int, const std::string&>& OnClosed();
    // Error envelopes that answer no request (a refused match-data send) and transport errors.
    SocketEvent<const std::string&>& OnError();

private:
    struct Core;
    std::shared_ptr<Core> core;  // shared with the WebSocket's handlers, which hold it weakly
    std::shared_ptr<IWebSocket> webSocket;
    std::string baseUrl;
    NakamaSocketDef def;
};

}  // namespace Engine::Net
