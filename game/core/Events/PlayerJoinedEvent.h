#pragma once
#include <cstdint>
#include <string>

namespace Events {

// Part of the event vocabulary; not published at present.
struct PlayerJoinedEvent {
    std::string PlayerId;
    std::string MatchId;
    std::int32_t PlayerCount = 0;
};

}  // namespace Events
