#pragma once
#include <string>

namespace Events {

// A player left a match; the spawn manager removes that player's object.
struct PlayerLeftEvent {
    std::string PlayerId;
    std::string MatchId;
};

}  // namespace Events
