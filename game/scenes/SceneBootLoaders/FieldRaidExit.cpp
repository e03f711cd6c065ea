/*
 * Watches for Escape each frame and, when it is pressed, starts a coroutine that leaves the match
 * and then opens the results screen for the current session. The flag is raised before the
 * coroutine starts, so further presses during the leave are ignored.
 */
#include "game/scenes/SceneBootLoaders/FieldRaidExit.h"

#include "engine/di/Container.h"
#include "engine/input/Keyboard.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/core/Logging/Logger.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/screens/interfaces/IRaidResultsScreen.h"

namespace SceneBootLoaders {

using Logging::Logger;

void FieldRaidExit::Inject(Engine::Di::Container& container) {
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
}

void FieldRaidExit::Update() {
    const auto* keyboard = Engine::Input::Keyboard::Current();
    if (isLeaving || keyboard == nullptr || !keyboard->WasPressedThisFrame(Engine::Input::Key::Escape)) {
        return;
    }
    isLeaving = true;
    Engine::Async::Forget(LeaveAsync(), "FieldRaidExit leave");
}

Engine::Async::Task<void> FieldRaidExit::LeaveAsync() {
    Logger::Info("Выход с поля", TAG);
    if (matchmakingService && matchmakingService->IsInMatch()) {
        // The local copy keeps the service alive until the leave finishes, even if the component
        // and its member are destroyed during the await.
        const std::shared_ptr<Interfaces::IMatchmakingService> matchmaking = matchmakingService;
        co_await matchmaking->LeaveMatchAsync();
    }
    // The lookup comes after the await, so it searches the scene as it is once the leave is over.
    auto* results = Engine::Scene::Object::FindObjectOfType<Ui::Raid::IRaidResultsScreen>(true);
    if (results == nullptr) {
        Logger::Warning("RaidResultsController не найден на сцене", TAG);
        co_return;
    }
    // The id is read when the screen binds, one frame after it is shown.
    results->SetSessionId(Services::RaidSessionContext::SessionId.value_or(std::string()));
    results->Activate();
}

}  // namespace SceneBootLoaders
