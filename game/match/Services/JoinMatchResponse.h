#pragma once
#include "game/match/Protocol/MatchData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Services {

// The reply of the "join_match" RPC; its JSON keys are the member names.
struct JoinMatchResponse {
    bool success = false;
    // Null when the reply has none.
    std::optional<Network::MatchData> match_data;
    std::int32_t player_count = 0;
    // Null when the reply has none.
    std::optional<std::string> error;

    // The record of a reply text; null for the text null. A key that is absent or null leaves the field
    // at its default. Throws std::exception for text that is not JSON or a value that does not fit.
    static std::optional<JoinMatchResponse> Parse(std::string_view text);
};

}  // namespace Services
