#pragma once
#include "engine/async/Task.h"
#include "game/match/interfaces/INetworkingManager.h"

#include <optional>
#include <string>
#include <utility>

namespace TestSupport {

// The networking manager as a test programs it: InitializeAsync is counted and answers
// initializeResult; the match id and the state are kept as set. Main thread only.
class FakeNetworkingManager final : public Interfaces::INetworkingManager {
public:
    bool initializeResult = true;
    int initializeCalls = 0;

    Interfaces::NetworkConnectionState ConnectionState() const override { return state; }
    const std::optional<std::string>& CurrentMatchId() const override { return matchId; }
    void SetCurrentMatchId(std::optional<std::string> id) override {
        matchId = std::move(id);
        state = matchId && !matchId->empty() ? Interfaces::NetworkConnectionState::InMatch
                                             : Interfaces::NetworkConnectionState::Connected;
    }
    Subscription AddOnConnectionStateChanged(ConnectionStateChangedHandler) override { return 0; }
    void RemoveOnConnectionStateChanged(Subscription) override {}
    Engine::Async::Task<bool> InitializeAsync() override {
        ++initializeCalls;
        return Engine::Async::Task<bool>::FromResult(initializeResult);
    }
    void Dispose() override {}

private:
    std::optional<std::string> matchId;
    Interfaces::NetworkConnectionState state{};
};

}  // namespace TestSupport
