#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Interfaces {
class IPlayerProgressService;
}

namespace Examples {

// Shows the progress service at work: logs the held progress before its first frame, and offers small
// edits and a save for a developer to try.
class PlayerProgressExample final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "PlayerProgressExample";

    void Inject(Engine::Di::Container& container) override;
    void Start() override;

    void AddTestExperience();
    void AddTestCoins();
    void AddTestItem();
    Engine::Async::Task<void> SaveProgress();

private:
    std::shared_ptr<Interfaces::IPlayerProgressService> playerProgressService;
};

}  // namespace Examples
