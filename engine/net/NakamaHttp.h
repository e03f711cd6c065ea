#pragma once
#include "engine/async/Task.h"
#include "engine/net/IHttpTransport.h"

#include <memory>
#include <string>

namespace Engine::Net {

class NakamaSession;

// Where the game server is and how long its HTTP calls may take.
struct NakamaClientDef {
    std::string scheme = "http";  // "http" or "https"; the socket uses "ws" or "wss" accordingly
    std::string host;
    int port = 7350;
    std::string serverKey;  // the server key of device sign-in; the caller's setting
    double timeoutSeconds = 10.0;
};

// The HTTP side of the game-server protocol: URLs, headers and the server's error shape. Shared by the
// client's API areas.
class NakamaHttp final {
public:
    NakamaHttp(NakamaClientDef def, std::shared_ptr<IHttpTransport> transport);

    const NakamaClientDef& Def() const { return def; }
    // scheme://host:port, with an IPv6 host in brackets.
    std::string BaseUrl() const;

    // "Basic " + base64(server key + ":"), the server-key sign-in.
    std::string BasicAuthorization() const;
    static std::string BearerAuthorization(const NakamaSession& session);

    // Sends one call (pathAndQuery already encoded) with a JSON body and returns the body of a 2xx
    // reply. Throws NakamaApiError when the server answered otherwise, with its status and the
    // "message" of its error body; std::runtime_error with the transport's text when no reply came.
    Async::Task<std::string> SendAsync(std::string method, std::string pathAndQuery, std::string body,
                                       std::string authorization) const;

private:
    NakamaClientDef def;
    std::shared_ptr<IHttpTransport> transport;
};

}  // namespace Engine::Net
