#pragma once
#include "engine/async/Task.h"
#include "game/match/Protocol/MatchData.h"
#include "game/match/interfaces/MatchmakingState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Interfaces {

// The client's current game-server match: joins it (through the "join_match" RPC and the realtime
// socket, or the socket alone when the caller holds a match id and its metadata), leaves it, and
// keeps its record, the player count and a small state machine. Main thread only; no operation
// throws to its caller.
class IMatchmakingService {
public:
    using Subscription = std::uint64_t;
    using StateChangedHandler = std::function<void(MatchmakingState)>;
    using MatchJoinedHandler = std::function<void(const Network::MatchData&)>;
    using MatchLeftHandler = std::function<void(const std::string&)>;

    virtual ~IMatchmakingService() = default;

    virtual MatchmakingState State() const = 0;
    // The match being joined or joined; null when none.
    virtual const std::optional<Network::MatchData>& CurrentMatch() const = 0;
    virtual std::int32_t PlayerCount() const = 0;

    // Callback lists; handlers run synchronously inside the operation that raises them.
    virtual Subscription AddOnStateChanged(StateChangedHandler handler) = 0;
    virtual void RemoveOnStateChanged(Subscription subscription) = 0;
    virtual Subscription AddOnMatchJoined(MatchJoinedHandler handler) = 0;
    virtual void RemoveOnMatchJoined(Subscription subscription) = 0;
    virtual Subscription AddOnMatchLeft(MatchLeftHandler handler) = 0;
    virtual void RemoveOnMatchLeft(Subscription subscription) = 0;

    // True when the client is in the match afterwards. metadata goes unchanged to the socket join.
    virtual Engine::Async::Task<bool> JoinMatchAsync(
        std::optional<std::string> matchId, std::optional<std::map<std::string, std::string>> metadata) = 0;
    // Leaves CurrentMatch; completes normally whatever happened.
    virtual Engine::Async::Task<void> LeaveMatchAsync() = 0;
    // The game server's open matches; empty on any failure.
    virtual Engine::Async::Task<std::vector<Network::MatchData>> GetAvailableMatchesAsync() = 0;
    // CurrentMatch is set and the state is InMatch.
    virtual bool IsInMatch() const = 0;
    // The game-server session's user id, or "local_player" without a client or session.
    virtual std::string GetLocalPlayerId() const = 0;
};

}  // namespace Interfaces
