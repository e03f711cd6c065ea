/*
 * Builds game-server requests from the client settings and sorts their outcome into text or an
 * exception. The constructor checks transport, scheme and host once, so the later methods use them
 * unchecked. SendAsync puts URL, headers, body and time-out together, and Call awaits the
 * transport and judges the status.
 */
#include "engine/net/NakamaHttp.h"

#include "engine/core/Base64.h"
#include "engine/net/NakamaApiError.h"
#include "engine/net/NakamaSession.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace Engine::Net {
namespace {

// A free coroutine owning its transport pointer and request, so it needs nothing of the NakamaHttp
// while it waits. Status 0 throws std::runtime_error, 2xx returns the body, and any other status,
// redirects included, throws NakamaApiError.
Async::Task<std::string> Call(std::shared_ptr<IHttpTransport> transport, HttpRequest request) {
    const HttpResponse response = co_await transport->SendAsync(std::move(request));
    if (response.statusCode == 0) {
        throw std::runtime_error(response.error.empty() ? "No reply from the game server" : response.error);
    }
    if (response.statusCode >= 200 && response.statusCode < 300) {
        co_return response.Text();
    }
    // {"code":…, "message":…} from the gateway, plus "error" (a string, an object or absent) from RPCs.
    int grpcCode = 0;
    std::string message;
    // An error body need not be JSON. With exceptions off, an HTML page parses to a discarded
    // value, the fields below are skipped, and the status still reaches the caller.
    const nlohmann::json body =
        nlohmann::json::parse(response.body.begin(), response.body.end(), nullptr, false);
    if (body.is_object()) {
        if (const auto code = body.find("code"); code != body.end() && code->is_number_integer()) {
            grpcCode = code->get<int>();
        }
        if (const auto text = body.find("message"); text != body.end() && text->is_string()) {
            message = text->get<std::string>();
        }
        // "error" is only a substitute for a missing or empty "message"; when it is an object it
        // is passed over.
        if (message.empty()) {
            if (const auto text = body.find("error"); text != body.end() && text->is_string()) {
                message = text->get<std::string>();
            }
        }
    }
    if (message.empty()) {
        // The last resort, so that the exception always has a text: the transport's status line,
        // or "HTTP 502" for a 502 without one.
        message = response.error.empty() ? "HTTP " + std::to_string(response.statusCode) : response.error;
    }
    throw NakamaApiError(response.statusCode, grpcCode, message);
}

}  // namespace

NakamaHttp::NakamaHttp(NakamaClientDef clientDef, std::shared_ptr<IHttpTransport> httpTransport)
    : def(std::move(clientDef)), transport(std::move(httpTransport)) {
    // Tests the member, because the parameter has been moved from by now.
    if (!transport) {
        throw std::invalid_argument("NakamaHttp needs an HTTP transport");
    }
    if (def.scheme != "http" && def.scheme != "https") {
        throw std::invalid_argument("Unsupported game-server scheme '" + def.scheme + "': use http or https");
    }
    if (def.host.empty()) {
        throw std::invalid_argument("The game-server host is empty");
    }
}

std::string NakamaHttp::BaseUrl() const {
    const bool ipv6 = def.host.find(':') != std::string::npos;
    return def.scheme + "://" + (ipv6 ? "[" + def.host + "]" : def.host) + ":" + std::to_string(def.port);
}

std::string NakamaHttp::BasicAuthorization() const {
    // The server key stands as the user name, and the colon after it leaves the password empty.
    return "Basic " + Engine::Base64::Encode(def.serverKey + ":");
}

std::string NakamaHttp::BearerAuthorization(const NakamaSession& session) {
    return "Bearer " + session.AuthToken();
}

Async::Task<std::string> NakamaHttp::SendAsync(std::string method, std::string pathAndQuery, std::string body,
                                               std::string authorization) const {
    HttpRequest request;
    request.method = std::move(method);
    request.url = BaseUrl() + pathAndQuery;
    request.headers.Set("Accept", "application/json");
    request.headers.Set("Content-Type", "application/json");
    if (!authorization.empty()) {
        request.headers.Set("Authorization", authorization);
    }
    request.SetBody(body);
    request.timeoutSeconds = def.timeoutSeconds;
    return Call(transport, std::move(request));
}

}  // namespace Engine::Net
