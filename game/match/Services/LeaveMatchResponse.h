#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Services {

// The reply of the "leave_match" RPC; its JSON keys are the member names.
struct LeaveMatchResponse {
    bool success = false;
    // Null when the reply has none.
    std::optional<std::string> error;

    // As JoinMatchResponse::Parse.
    static std::optional<LeaveMatchResponse> Parse(std::string_view text);
};

}  // namespace Services
