#pragma once
#include <cstdint>
#include <string_view>

namespace Interfaces {

// The matchmaking service's state. Searching and Creating are declared for the vocabulary and never
// entered: the queue itself runs on the metaserver.
enum class MatchmakingState : std::int32_t {
    Idle = 0,
    Searching = 1,
    Creating = 2,
    Joining = 3,
    InMatch = 4,
    Leaving = 5,
    Error = 6,
};

// The state's name as it appears in log lines ("InMatch"); "?" for a value outside the list.
constexpr std::string_view ToString(MatchmakingState state) {
    switch (state) {
        case MatchmakingState::Idle:
            return "Idle";
        case MatchmakingState::Searching:
            return "Searching";
        case MatchmakingState::Creating:
            return "Creating";
        case MatchmakingState::Joining:
            return "Joining";
        case MatchmakingState::InMatch:
            return "InMatch";
        case MatchmakingState::Leaving:
            return "Leaving";
        case MatchmakingState::Error:
            return "Error";
    }
    return "?";
}

}  // namespace Interfaces
