#pragma once
#include "engine/net/HttpHeaders.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Net {

// The outcome of one HTTP request.
struct HttpResponse {
    // The reply's status; 0 when no complete reply arrived (refused URL, connection failure, time-out,
    // shutdown). A transfer that failed part-way reports 0 and no body.
    int statusCode = 0;
    HttpHeaders headers;
    // The reply body, also for error statuses; empty for a download to a file.
    std::vector<std::uint8_t> body;
    // Empty when a reply with a status below 400 arrived. Otherwise the reason: the transport's
    // message when no reply arrived, or the reply's status line (such as "HTTP/1.1 404 Not Found").
    std::string error;

    // The transfer completed with a reply, whatever its status (a redirect included).
    bool Succeeded() const { return error.empty(); }
    // A reply with a 2xx status: the only answer whose body is what was asked for.
    bool IsSuccessStatus() const { return error.empty() && statusCode >= 200 && statusCode < 300; }
    // Why this is not a 2xx reply: the transport's reason, or the status of a reply below 400.
    std::string FailureText() const {
        return error.empty() ? "HTTP status " + std::to_string(statusCode) : error;
    }
    std::string Text() const { return std::string(body.begin(), body.end()); }
};

}  // namespace Engine::Net
