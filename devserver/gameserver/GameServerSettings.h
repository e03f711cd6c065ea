#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver {

// What a realtime socket's path does to its messages, in both directions: each waits the latency plus
// a random part of up to the jitter either way (the order is kept, as over one connection), and the
// loss share of the match messages that may be lost (inputs in, unreliable match data out) is dropped.
struct LinkConditions {
    int latencyMillis = 0;
    int jitterMillis = 0;
    double lossPercent = 0.0;

    bool IsPerfect() const { return latencyMillis <= 0 && jitterMillis <= 0 && lossPercent <= 0.0; }
};

// An axis-aligned wall in world units that only the server's matches know: players stop at it, the
// client does not. (x, y) is the lower-left corner.
struct ServerWall {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Settings of the devserver's game server. It always binds to 127.0.0.1.
struct GameServerSettings {
    // 0 picks a free port; GameServer::Port() tells which.
    std::uint16_t port = 0;
    // The key clients authenticate with (Basic auth user name). The client's built-in default. Never logged.
    std::string serverKey = "gs_20240101_key";
    // The key for server-to-server RPC calls without a user (query "http_key" or Basic auth).
    std::string httpKey = "defaulthttpkey";
    // Token signing secrets; empty makes a random one at construction, so tokens do not outlive the server.
    std::string sessionTokenSecret;
    std::string refreshTokenSecret;
    // Token lifetimes; a real server's defaults are 60 and 3600 seconds.
    std::int64_t sessionTokenLifetimeSeconds = 3600;
    std::int64_t refreshTokenLifetimeSeconds = 7200;
    // Unix seconds now, by which tokens are issued and checked; empty reads the system clock. Called on
    // the server's I/O thread.
    std::function<std::int64_t()> unixClock;
    // Where the five configuration documents are read from.
    std::filesystem::path configDirectory = DefaultConfigDirectory();
    // Locations whose matches exist from the start; empty means every map id of maps_config. Other
    // locations get a match when first asked for (GameServer::MatchIdFor).
    std::vector<std::string> raidLocations;
    // The node part of match ids ("<uuid>.<node>").
    std::string nodeName = "nakama";
    double snapshotIntervalSeconds = 1.0;
    // The path of every realtime socket (GameServer::SetLinkConditions changes it while running).
    LinkConditions link;
    // Seed of the jitter and loss draws; each socket session draws from its own sequence.
    unsigned linkSeed = 1;
    // Walls every match has from its start.
    std::vector<ServerWall> serverWalls;
    // Where each location's map is read from (<slug>/<slug>.tmx): its "collision" layer gives the walls
    // of the location's match. A location without a map file has none.
    std::filesystem::path mapsDirectory = DefaultMapsDirectory();
    // Told of every player who leaves a match having joined it with a metaserver raid session
    // ("session_id" in the join metadata): the session id and whether the connection was lost rather
    // than the match left. Called on the server's I/O thread.
    std::function<void(const std::string& raidSessionId, bool connectionLost)> onRaidLeft;
    // Where the server's log lines go; empty writes them to the engine console.
    std::function<void(std::string_view)> logSink;

    // content/config of the source tree this program was built from.
    static std::filesystem::path DefaultConfigDirectory();
    // content/maps of the source tree this program was built from.
    static std::filesystem::path DefaultMapsDirectory();
};

}  // namespace Devserver
