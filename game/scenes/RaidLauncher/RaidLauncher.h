#pragma once
#include "engine/async/AsyncOwner.h"
#include "engine/async/Task.h"
#include "game/scenes/interfaces/IRaidLauncher.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Interfaces {
class IMatchmakingService;
class IMetaserverService;
}  // namespace Interfaces

namespace Models {
struct GameLocationInfo;
struct MatchmakingStatus;
}  // namespace Models

namespace Services {

// The raid launcher: shelter and offline raid locations load their scene at once; raid locations go
// through the metaserver's matchmaking (queue, status every 2 seconds for at most two minutes,
// accept), join the assigned game-server match and load "Raid". RaidSessionContext is written just
// before each scene load. Keeps no state between launches and does not guard against overlapping
// ones (its caller does). Main thread only; member coroutines stop with the launcher.
class RaidLauncher final : public Interfaces::IRaidLauncher, public Engine::Async::AsyncOwner {
public:
    static constexpr std::string_view TAG = "RaidLauncher";
    static constexpr int MAX_POLL_ATTEMPTS = 60;
    static constexpr float POLL_INTERVAL_SECONDS = 2.0F;

    RaidLauncher(std::shared_ptr<Interfaces::IMetaserverService> metaserverService,
                 std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService);

    Engine::Async::Task<bool> LaunchRaidAsync(std::string locationSlug, StatusCallback onStatus) override;

private:
    Engine::Async::Task<std::optional<Models::GameLocationInfo>> FetchLocationInfoAsync(std::string slug);
    bool LaunchOffline(const Models::GameLocationInfo& location, const StatusCallback& onStatus);
    Engine::Async::Task<bool> LaunchOnlineWithMatchmakingAsync(Models::GameLocationInfo location,
                                                               StatusCallback onStatus);
    Engine::Async::Task<std::optional<Models::MatchmakingStatus>> PollMatchmakingStatusAsync(
        StatusCallback onStatus);

    std::shared_ptr<Interfaces::IMetaserverService> metaserverService;
    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
};

}  // namespace Services
