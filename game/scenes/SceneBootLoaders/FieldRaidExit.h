#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Interfaces {
class IMatchmakingService;
}

namespace SceneBootLoaders {

// The way out of the field: Escape leaves the match (the game server then reports the raid's result
// to the metaserver) and shows the raid results screen of the scene for the session the location select
// screen accepted (the raid session context's session id). One leave at a time. Main thread only.
class FieldRaidExit final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "FieldRaidExit";

    void Inject(Engine::Di::Container& container) override;

    bool IsLeaving() const { return isLeaving; }

protected:
    void Update() override;

private:
    Engine::Async::Task<void> LeaveAsync();

    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    bool isLeaving = false;
};

}  // namespace SceneBootLoaders
