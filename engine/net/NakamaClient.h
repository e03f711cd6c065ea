#pragma once
#include "engine/async/Task.h"
#include "engine/net/IHttpTransport.h"
#include "engine/net/IWebSocket.h"
#include "engine/net/NakamaHttp.h"
#include "engine/net/NakamaSession.h"
#include "engine/net/NakamaSocket.h"
#include "engine/net/NakamaStorage.h"

#include <map>
#include <memory>
#include <string>

namespace Engine::Net {

// The game-server client: device sign-in and RPC over HTTP, storage through Storage(), and the
// realtime socket made by CreateSocket(). Main thread only; every task completes there. Calls fail as
// NakamaHttp::SendAsync says: NakamaApiError with the HTTP status when the server refused,
// std::runtime_error when no reply came or the reply could not be read.
class NakamaClient final {
public:
    // Throws std::invalid_argument for a scheme other than http/https, an empty host or no transport.
    NakamaClient(NakamaClientDef def, std::shared_ptr<IHttpTransport> transport);

    const NakamaClientDef& Def() const { return http->Def(); }

    // Signs the device in (creating the account when create is true and it does not exist yet).
    // username counts only when the account is created; empty leaves it to the server.
    Async::Task<NakamaSession> AuthenticateDeviceAsync(std::string deviceId, std::string username = {},
                                                       bool create = true,
                                                       std::map<std::string, std::string> vars = {}) const;

    // Exchanges the session's refresh token for new session and refresh tokens; the result is a
    // session of the same user (Created false). vars empty keeps the session's own. A refresh token
    // that has expired or is refused fails with NakamaApiError 401.
    Async::Task<NakamaSession> SessionRefreshAsync(NakamaSession session,
                                                   std::map<std::string, std::string> vars = {}) const;

    // Calls a server function with a payload text and returns its reply payload ("" for none).
    Async::Task<std::string> RpcAsync(NakamaSession session, std::string id, std::string payload) const;

    const NakamaStorage& Storage() const { return storage; }

    // The socket's base URL: ws or wss (after the client's scheme), host and port.
    std::string SocketBaseUrl() const;

    // A realtime socket for this server, over webSocket (a new WebSocketClient when null).
    std::shared_ptr<NakamaSocket> CreateSocket(std::shared_ptr<IWebSocket> webSocket = nullptr,
                                               NakamaSocketDef def = {}) const;

private:
    std::shared_ptr<const NakamaHttp> http;
    NakamaStorage storage;
};

}  // namespace Engine::Net
