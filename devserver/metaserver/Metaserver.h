#pragma once

#include "devserver/metaserver/FaultScript.h"
#include "devserver/metaserver/RaidSessions.h"
#include "devserver/metaserver/RequestLog.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Devserver::Meta {

struct MetaserverOptions {
    int port = 0;                      // 0: a free port, see Metaserver::Port()
    std::filesystem::path contentDir;  // see ContentFolder for its layout
    int readyAfterPolls = 1;           // status polls answered "queued" before a ticket turns "ready"

    // The game-server match a player of that location is sent to. Called on a server thread while the
    // metaserver's state is locked: it must not call back into the Metaserver. An empty answer fails the
    // accept with 503. Without it every accept answers `matchId`.
    std::function<std::string(const std::string& locationSlug)> matchIdForLocation;
    std::string matchId = "devserver-match";

    std::string gameServerHost = "127.0.0.1";  // reported by accept with the port below
    int gameServerPort = 0;

    std::string latestVersion;  // of the latest-version record; empty: this program's own version
};

// The local metaserver: every endpoint of the client's metaserver API below "/api/v1", with accounts,
// bearer tokens, locations, loadouts, a matchmaking queue, raid sessions and results in memory, and the
// theme, catalog and bundle files of a content folder. Binds 127.0.0.1 only.
//
// Start() serves on threads of its own until Stop() (or destruction). Every other member is thread-safe
// and may be called while it serves: tests script faults, read the request log and record raid results
// from their own thread.
class Metaserver {
public:
    explicit Metaserver(MetaserverOptions options);
    ~Metaserver();

    Metaserver(const Metaserver&) = delete;
    Metaserver& operator=(const Metaserver&) = delete;

    // Binds and starts serving; returns once requests are accepted. Throws std::runtime_error when the
    // port cannot be bound, std::logic_error when already started.
    void Start();
    void Stop();

    int Port() const;
    std::string Origin() const;   // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;  // Origin() + "/api/v1", the client's metaserver base URL

    void ScriptFault(std::string method, std::string path, Fault fault);
    void ClearFaults();

    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();

    // The game server's report of a finished raid: a raid result record (its "session_id" is set to the
    // session's). False when no accepted session has that id.
    bool RecordRaidResult(const std::string& sessionId, nlohmann::json result);

    // The accepted session of that id when `sessionToken` is its token, for the game server's check of
    // a joining player's metadata.
    std::optional<RaidSession> FindSession(const std::string& sessionId,
                                           const std::string& sessionToken) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Devserver::Meta
