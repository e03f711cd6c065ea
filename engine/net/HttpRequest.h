#pragma once
#include "engine/net/HttpHeaders.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Net {

// One HTTP request. Only http and https URLs are sent; anything else is refused before any traffic.
struct HttpRequest {
    // The largest reply body collected in memory unless a request says otherwise (64 MiB).
    static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 64u * 1024u * 1024u;

    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    // Raw bytes sent as the request body; none when empty. No Content-Type is added on its own.
    std::vector<std::uint8_t> body;
    // Whole-transfer time-out in seconds; 0 or less means none.
    double timeoutSeconds = 0;
    // Stall limit in seconds: the transfer fails once nothing of the reply (no header line, no body
    // byte) has arrived for this long, counted from the start; 0 or less means none. Unlike the
    // time-out, a slow transfer that keeps receiving never ends by it, so large downloads use this.
    double stallTimeoutSeconds = 0;
    // Redirects are answered as they come (a 3xx reply) unless a request asks to follow them.
    bool followRedirects = false;
    // A reply body collected in memory that grows past this many bytes fails the transfer.
    // File downloads are not capped.
    std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;

    void SetBody(std::string_view text) { body.assign(text.begin(), text.end()); }
};

}  // namespace Engine::Net
