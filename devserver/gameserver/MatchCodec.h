#pragma once
#include "devserver/gameserver/ConfigDocuments.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver::Nakama {

// Match opcodes the server sends or handles.
namespace MatchOpCode {
inline constexpr std::int64_t PLAYER_JOINED = 10;
inline constexpr std::int64_t PLAYER_LEFT = 11;
inline constexpr std::int64_t DELTA_UPDATE = 12;
inline constexpr std::int64_t WORLD_SNAPSHOT = 23;
inline constexpr std::int64_t CONTAINER_CONTENTS = 24;
inline constexpr std::int64_t CONTAINER_UPDATED = 25;
inline constexpr std::int64_t CLIENT_INPUT = 100;
inline constexpr std::int64_t CLIENT_INTERACT = 102;
inline constexpr std::int64_t CLIENT_PICKUP_ITEM = 110;
}  // namespace MatchOpCode

// One CLIENT_INPUT as received.
struct InputCommand {
    std::uint32_t sequenceNumber = 0;
    double x = 0.0;
    double y = 0.0;
    bool isRunning = false;
    bool isAttacking = false;
    bool isUsing = false;
    bool isWorking = false;
};

// The server's view of one player, as the position messages carry it.
struct PlayerView {
    std::string userId;
    std::string username;
    std::uint32_t sequenceNumber = 0;  // last input applied
    double x = 0.0;
    double y = 0.0;
    double velocityX = 0.0;
    double velocityY = 0.0;
    bool isRunning = false;
    bool isAttacking = false;
    bool isUsing = false;
    bool isWorking = false;
    double health = 100.0;
    int weaponType = 1;
};

// Bodies of the match messages, JSON (keys as the game's records name them) or the binary layout that
// app_config describes. The binary walk is the client's: a known name takes its value's own width, an
// unknown one its declared size, values little-endian.
namespace MatchCodec {

std::optional<InputCommand> DecodeClientInputJson(std::string_view body);
// nullopt when the layout has no field list or the body ends before the walk does.
std::optional<InputCommand> DecodeClientInputBinary(std::string_view body, const MessageLayout& layout);

std::string EncodeDeltaUpdateJson(std::int64_t timestamp, const std::vector<PlayerView>& players);
// nullopt when the layout lacks its field lists or declares a negative width.
std::optional<std::string> EncodeDeltaUpdateBinary(std::int64_t timestamp,
                                                   const std::vector<PlayerView>& players,
                                                   const MessageLayout& layout);

std::string EncodeWorldSnapshotJson(const std::string& matchId, const std::string& gameState,
                                    const std::vector<PlayerView>& players, std::int64_t tick,
                                    std::int64_t timestamp);
std::optional<std::string> EncodeWorldSnapshotBinary(std::int64_t timestamp,
                                                     const std::vector<PlayerView>& players,
                                                     const MessageLayout& layout);

std::string EncodePlayerJoined(const PlayerView& player, std::int64_t timestamp);
std::string EncodePlayerLeft(const std::string& userId, std::int64_t timestamp);

}  // namespace MatchCodec
}  // namespace Devserver::Nakama
