#pragma once
#include <cstdint>

namespace Network {

// The match-state opcodes. The socket carries them as 64-bit values; every comparison is made on
// the numeric value. CLIENT_ values go from the client to the server, all others the other way.
class OpCodes final {
public:
    OpCodes() = delete;

    static constexpr std::int32_t NPC_STATE_UPDATE = 1;
    static constexpr std::int32_t NPC_ATTACK = 2;
    static constexpr std::int32_t NPC_DEATH = 3;

    static constexpr std::int32_t PLAYER_JOINED = 10;
    static constexpr std::int32_t PLAYER_LEFT = 11;
    static constexpr std::int32_t DELTA_UPDATE = 12;
    static constexpr std::int32_t PLAYER_ATTACKED = 13;
    static constexpr std::int32_t PLAYER_DIED = 14;

    static constexpr std::int32_t GAME_STATE_CHANGED = 20;
    static constexpr std::int32_t ITEM_SPAWNED = 21;
    static constexpr std::int32_t ITEM_PICKED_UP = 22;
    static constexpr std::int32_t WORLD_SNAPSHOT = 23;
    static constexpr std::int32_t CONTAINER_CONTENTS = 24;
    static constexpr std::int32_t CONTAINER_UPDATED = 25;

    static constexpr std::int32_t MATCH_STARTED = 30;
    static constexpr std::int32_t MATCH_ENDED = 31;
    static constexpr std::int32_t SERVER_MESSAGE = 32;

    static constexpr std::int32_t CLIENT_INPUT = 100;
    static constexpr std::int32_t CLIENT_ATTACK = 101;
    static constexpr std::int32_t CLIENT_INTERACT = 102;
    static constexpr std::int32_t CLIENT_PICKUP_ITEM = 110;
    static constexpr std::int32_t CLIENT_USE_ITEM = 111;
    static constexpr std::int32_t CLIENT_CHAT_MESSAGE = 120;
};

}  // namespace Network
