#pragma once
#include "devserver/gameserver/ApiError.h"
#include "devserver/gameserver/ConfigDocuments.h"
#include "devserver/gameserver/GameServerSettings.h"
#include "devserver/gameserver/IRealtimePeer.h"
#include "devserver/gameserver/MatchCodec.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Devserver::Nakama {

struct MatchPresence {
    std::string userId;
    std::string sessionId;
    std::string username;
    std::map<std::string, std::string> metadata;  // from the join; kept, not interpreted
    std::weak_ptr<IRealtimePeer> peer;
};

struct MatchSettings {
    std::string matchId;
    std::string locationSlug;
    std::string mapName;
    int maxPlayers = 4;
    double tickRate = 20.0;
    double snapshotIntervalSeconds = 1.0;
    int maxInputQueueSize = 100;
    bool useBinaryProtocol = false;
    std::optional<BinaryLayout> binaryLayout;
    double walkingSpeed = 0.0;
    double runningSpeed = 0.0;
    std::vector<SpawnPosition> spawnPoints;
    // Walls only the server knows; a player stops at them as at the map's walls on the client.
    std::vector<ServerWall> walls;
    // Called with the presence of each player who leaves, and whether its connection was lost.
    std::function<void(const MatchPresence&, bool connectionLost)> onPlayerLeft;
};

// The authoritative match of one raid location. Every tick it applies the players' queued inputs with the
// client's own movement rules (unit direction, walking or running speed, standing still while attacking,
// using or working) and sends DELTA_UPDATE to everyone; it sends WORLD_SNAPSHOT on each join and
// periodically, PLAYER_JOINED and PLAYER_LEFT to the others, and serves the loot containers.
// Lives on the I/O thread: every member is called there, and the tick timer runs there.
class RaidMatch final : public std::enable_shared_from_this<RaidMatch> {
public:
    using Log = std::function<void(const std::string&)>;

    RaidMatch(boost::asio::io_context& ioContext, MatchSettings settings, Log log);

    void StartTicking();
    void StopTicking();

    const std::string& Id() const { return settings.matchId; }
    const std::string& LocationSlug() const { return settings.locationSlug; }
    const std::string& MapName() const { return settings.mapName; }
    int MaxPlayers() const { return settings.maxPlayers; }
    std::int64_t CreatedAtMicros() const { return createdAt; }
    std::vector<std::string> PlayerIds() const;
    int PlayerCount() const { return static_cast<int>(players.size()); }

    // Answers the join over the presence's peer (the reply with cid, then the presence event to every
    // member) and adds the player; or returns why the join is refused, having sent nothing.
    // The error carries a realtime error code (MATCH_JOIN_REJECTED), not a gRPC one.
    std::optional<ApiError> Join(const MatchPresence& presence, const std::string& cid);
    // Removes one socket session's presence (connectionLost: its socket went, rather than leaving);
    // false when it was not in the match.
    bool Leave(const std::string& sessionId, bool connectionLost = false);
    // Removes every presence of the user (a server-side leave); how many there were.
    int LeaveUser(const std::string& userId);
    bool HasSession(const std::string& sessionId) const;

    void ReceiveData(const std::string& sessionId, std::int64_t opCode, const std::string& data);

    // One tick of the loop; public so that tests of the match logic need no timer.
    void Tick();
    void AddWall(const ServerWall& wall) { settings.walls.push_back(wall); }

    // Half the side of the square a player fills against server-only walls: the client's body radius.
    static constexpr double PLAYER_RADIUS = 0.3;

private:
    struct PlayerState {
        MatchPresence presence;
        PlayerView view;
        std::deque<InputCommand> inputs;
        InputCommand current;
        int ticksSinceInput = 0;
    };
    struct LootItem {
        std::string id;
        std::string itemSlug;
        int quantity = 1;
        std::string takenBy;
    };
    struct Container {
        std::vector<LootItem> items;
        bool isLocked = false;
        std::string requiredKey;
    };

    void ScheduleTick();
    void Broadcast(std::int64_t opCode, const std::string& body, bool reliable,
                   const std::string& exceptSession = {});
    void SendTo(const PlayerState& player, std::int64_t opCode, const std::string& body, bool reliable);
    std::optional<std::string> DeltaBody(std::int64_t timestamp) const;
    std::optional<std::string> SnapshotBody(std::int64_t timestamp) const;
    std::vector<PlayerView> Views() const;
    void RemovePlayer(std::map<std::string, PlayerState>::iterator player, bool connectionLost = false);
    void ApplyInput(PlayerState& player);
    // The position reached by moving from (x, y) by (dx, dy), one axis after the other, each stopped at
    // the first server-only wall in its way (so a player slides along a wall).
    std::pair<double, double> MoveAgainstWalls(double x, double y, double dx, double dy) const;
    void HandleInteract(const PlayerState& player, const std::string& data);
    void HandlePickup(const PlayerState& player, const std::string& data);
    Container& ContainerFor(const std::string& containerId);
    SpawnPosition NextSpawn();

    MatchSettings settings;
    Log log;
    boost::asio::steady_timer timer;
    std::chrono::steady_clock::time_point nextTick;
    bool ticking = false;
    std::int64_t createdAt;
    std::int64_t tick = 0;
    int joinCount = 0;
    std::map<std::string, PlayerState> players;  // by session id
    std::map<std::string, Container> containers;
};

}  // namespace Devserver::Nakama
