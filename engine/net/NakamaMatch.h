#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Net {

// Realtime records of the game server, as its socket has them. A field the server left out reads as
// its default.

struct NakamaUserPresence {
    std::string userId;
    std::string sessionId;
    std::string username;
    bool persistence = false;
    std::string status;
};

// The reply to a match join. presences are the users already in the match, self excluded.
struct NakamaMatch {
    std::string matchId;
    bool authoritative = false;
    std::string label;
    int size = 0;
    std::vector<NakamaUserPresence> presences;
    NakamaUserPresence self;
};

// One match-data message received. presence is the sender; hasPresence is false for messages the
// server sends itself.
struct NakamaMatchState {
    std::string matchId;
    std::int64_t opCode = 0;
    std::vector<std::uint8_t> state;
    NakamaUserPresence presence;
    bool hasPresence = false;
    bool reliable = false;
};

struct NakamaMatchPresenceEvent {
    std::string matchId;
    std::vector<NakamaUserPresence> joins;
    std::vector<NakamaUserPresence> leaves;
};

}  // namespace Engine::Net
