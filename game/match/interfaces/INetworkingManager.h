#pragma once
#include "engine/async/Task.h"
#include "game/match/interfaces/NetworkConnectionState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Interfaces {

// The client's multiplayer connection state and the id of the match the local player takes part in.
// Main thread only.
class INetworkingManager {
public:
    using Subscription = std::uint64_t;
    using ConnectionStateChangedHandler = std::function<void(NetworkConnectionState)>;

    virtual ~INetworkingManager() = default;

    virtual NetworkConnectionState ConnectionState() const = 0;
    // Null while no match is running.
    virtual const std::optional<std::string>& CurrentMatchId() const = 0;
    // Stores the id; the state becomes Connected for null or empty, else InMatch.
    virtual void SetCurrentMatchId(std::optional<std::string> matchId) = 0;

    virtual Subscription AddOnConnectionStateChanged(ConnectionStateChangedHandler handler) = 0;
    virtual void RemoveOnConnectionStateChanged(Subscription subscription) = 0;

    // True when ready for a match; false when multiplayer is off or every attempt failed. Never throws.
    virtual Engine::Async::Task<bool> InitializeAsync() = 0;
    // Releases the bus subscription and the state-change subscribers. Harmless twice.
    virtual void Dispose() = 0;
};

}  // namespace Interfaces
