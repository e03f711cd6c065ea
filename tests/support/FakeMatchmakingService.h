#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "game/match/interfaces/IMatchmakingService.h"

#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// The matchmaking service as a test programs it: joins are recorded and answered with joinResult (or
// fail when joinThrows); IsInMatch follows inMatch; leaves are counted and complete at once, or stay
// in flight while holdLeave is set until FinishLeave, or fail when leaveThrows; CurrentMatch is
// `match`, which a completed leave clears. Main thread only.
class FakeMatchmakingService final : public Interfaces::IMatchmakingService {
public:
    struct Join {
        std::optional<std::string> matchId;
        std::optional<std::map<std::string, std::string>> metadata;
    };

    bool joinResult = true;
    bool joinThrows = false;
    bool inMatch = false;
    bool holdLeave = false;
    bool leaveThrows = false;
    std::vector<Join> joins;
    int leaves = 0;
    std::string localPlayerId = "local_player";
    std::optional<Network::MatchData> match;

    Interfaces::MatchmakingState State() const override { return {}; }
    const std::optional<Network::MatchData>& CurrentMatch() const override { return match; }
    std::int32_t PlayerCount() const override { return 0; }
    Subscription AddOnStateChanged(StateChangedHandler) override { return 0; }
    void RemoveOnStateChanged(Subscription) override {}
    Subscription AddOnMatchJoined(MatchJoinedHandler) override { return 0; }
    void RemoveOnMatchJoined(Subscription) override {}
    Subscription AddOnMatchLeft(MatchLeftHandler) override { return 0; }
    void RemoveOnMatchLeft(Subscription) override {}

    Engine::Async::Task<bool> JoinMatchAsync(
        std::optional<std::string> matchId,
        std::optional<std::map<std::string, std::string>> metadata) override {
        joins.push_back({std::move(matchId), std::move(metadata)});
        if (joinThrows) {
            return Engine::Async::Task<bool>::FromException(
                std::make_exception_ptr(std::runtime_error("join exploded")));
        }
        return Engine::Async::Task<bool>::FromResult(joinResult);
    }
    Engine::Async::Task<void> LeaveMatchAsync() override {
        ++leaves;
        if (leaveThrows) {
            return Engine::Async::Task<void>::FromException(
                std::make_exception_ptr(std::runtime_error("leave exploded")));
        }
        if (holdLeave) {
            leave = Engine::Async::CompletionSource<void>();
            return leave.GetTask();
        }
        inMatch = false;
        match.reset();
        return Engine::Async::Task<void>::Completed();
    }
    // Completes the leave held in flight.
    void FinishLeave() {
        inMatch = false;
        match.reset();
        leave.SetResult();
    }
    Engine::Async::Task<std::vector<Network::MatchData>> GetAvailableMatchesAsync() override {
        return Engine::Async::Task<std::vector<Network::MatchData>>::FromResult({});
    }
    bool IsInMatch() const override { return inMatch; }
    std::string GetLocalPlayerId() const override { return localPlayerId; }

private:
    Engine::Async::CompletionSource<void> leave;
};

}  // namespace TestSupport
