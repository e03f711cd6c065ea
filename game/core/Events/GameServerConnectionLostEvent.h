#pragma once
#include <optional>
#include <string>

namespace Events {

// The game server's realtime connection ended without the client closing it, while a match was
// joined or being joined: close code (1006 when the connection dropped without a close frame, 1009
// when a message was too large) and reason, and the match that was lost.
struct GameServerConnectionLostEvent {
    int Code = 0;
    std::string Reason;
    std::optional<std::string> MatchId;
};

}  // namespace Events
