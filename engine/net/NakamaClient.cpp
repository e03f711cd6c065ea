/*
 * Turns client calls into HTTP requests and their JSON replies into sessions or payload text. The
 * public methods build path and body, then hand them to the coroutines Authenticate and Rpc, which
 * send through the shared NakamaHttp and read the reply. Both take that pointer by value, so a
 * call in flight keeps the NakamaHttp alive even when the client is gone. Sign-in and refresh
 * carry the server key, RPCs the session's bearer token.
 */
#include "engine/net/NakamaClient.h"

#include "engine/net/NakamaJson.h"
#include "engine/net/UrlEncoding.h"
#include "engine/net/WebSocketClient.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace Engine::Net {
namespace {

// Parsing with exceptions off yields a discarded value for malformed text, which is not an object
// either, so broken JSON and a valid non-object such as [] fail alike.
nlohmann::json ParseReply(const std::string& text, const char* what) {
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (!reply.is_object()) {
        throw std::runtime_error(std::string("Unreadable ") + what + " reply from the game server");
    }
    return reply;
}

// A sign-in or refresh: the body goes with the server key, the reply is a session.
Async::Task<NakamaSession> Authenticate(std::shared_ptr<const NakamaHttp> http, std::string pathAndQuery,
                                        nlohmann::json body) {
    std::string bodyText = NakamaJson::Dump(body);
    const std::string text = co_await http->SendAsync("POST", std::move(pathAndQuery), std::move(bodyText),
                                                      http->BasicAuthorization());
    const nlohmann::json reply = ParseReply(text, "sign-in");
    // A reply without "token" reads as empty text, which Restore rejects by throwing. A missing
    // "created" reads as false.
    co_return NakamaSession::Restore(NakamaJson::Text(reply, "token"),
                                     NakamaJson::Text(reply, "refresh_token"),
                                     NakamaJson::Flag(reply, "created"));
}

Async::Task<std::string> Rpc(std::shared_ptr<const NakamaHttp> http, std::string path, std::string body,
                             std::string authorization) {
    const std::string text =
        co_await http->SendAsync("POST", std::move(path), std::move(body), std::move(authorization));
    const nlohmann::json reply = ParseReply(text, "RPC");
    co_return NakamaJson::Text(reply, "payload");
}

}  // namespace

// storage copies http, so http must stay declared before it in the class: members are initialized
// in declaration order.
NakamaClient::NakamaClient(NakamaClientDef def, std::shared_ptr<IHttpTransport> transport)
    : http(std::make_shared<const NakamaHttp>(std::move(def), std::move(transport))), storage(http) {}

Async::Task<NakamaSession> NakamaClient::AuthenticateDeviceAsync(
    std::string deviceId, std::string username, bool create, std::map<std::string, std::string> vars) const {
    std::string pathAndQuery = "/v2/account/authenticate/device?create=";
    pathAndQuery += create ? "true" : "false";
    if (!username.empty()) {
        // Encoding keeps a name such as "a&b" from starting a second query parameter.
        pathAndQuery += "&username=" + PercentEncode(username);
    }
    nlohmann::json body = {{"id", deviceId}};
    if (!vars.empty()) {
        body["vars"] = vars;
    }
    return Authenticate(http, std::move(pathAndQuery), std::move(body));
}

Async::Task<NakamaSession> NakamaClient::SessionRefreshAsync(NakamaSession session,
                                                             std::map<std::string, std::string> vars) const {
    nlohmann::json body = {{"token", session.RefreshToken()}};
    if (!vars.empty()) {
        body["vars"] = vars;
    }
    return Authenticate(http, "/v2/account/session/refresh", std::move(body));
}

Async::Task<std::string> NakamaClient::RpcAsync(NakamaSession session, std::string id,
                                                std::string payload) const {
    // The body is a JSON string holding the payload text (the server reads it as a string), and
    // "" when there is no payload.
    std::string body;
    try {
        // Wraps the text as a JSON string and does not parse it: the payload {"a":1} is sent as
        // "{\"a\":1}".
        body = NakamaJson::Dump(nlohmann::json(payload));
    } catch (...) {
        // This method is not a coroutine, so an exception from Dump would leave the call itself;
        // here it becomes a failed task, like the other failures.
        return Async::Task<std::string>::FromException(std::current_exception());
    }
    return Rpc(http, "/v2/rpc/" + PercentEncode(id), std::move(body),
               NakamaHttp::BearerAuthorization(session));
}

std::string NakamaClient::SocketBaseUrl() const {
    const std::string base = http->BaseUrl();
    return (http->Def().scheme == "https" ? "wss" : "ws") + base.substr(base.find("://"));
}

std::shared_ptr<NakamaSocket> NakamaClient::CreateSocket(std::shared_ptr<IWebSocket> webSocket,
                                                         NakamaSocketDef def) const {
    if (!webSocket) {
        webSocket = std::make_shared<WebSocketClient>();
    }
    return std::make_shared<NakamaSocket>(std::move(webSocket), SocketBaseUrl(), def);
}

}  // namespace Engine::Net
