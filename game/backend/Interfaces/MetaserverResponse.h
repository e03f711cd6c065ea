#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Interfaces {

// The outcome of one metaserver call; every call ends in one, none throws.
struct MetaserverResponse {
    // The transfer completed with a status below 400 (and, for a sign-in call, the reply carried a
    // token that was taken into use).
    bool Success = false;
    // The reply's HTTP status; 0 when no reply arrived (connection failure, time-out, exception).
    std::int32_t StatusCode = 0;
    // The reply body, also for error replies; empty when no reply arrived, null after an exception.
    std::optional<std::string> RawJson;
    // Null on success; otherwise the server's "message" when the error body has a non-empty one, else
    // the transport's error text or the exception's message.
    std::optional<std::string> Error;
};

}  // namespace Interfaces
