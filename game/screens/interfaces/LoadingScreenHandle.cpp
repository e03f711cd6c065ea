/*
 * Ties a loading screen's removal to the time it was shown, so a fast load does not make it flash.
 * ShowAsync obtains the handle from the service, and HideAsync waits out the rest of the minimum
 * time before destroying the host object.
 */
#include "game/screens/interfaces/LoadingScreenHandle.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/time/Time.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/AsyncDelay.h"
#include "game/screens/interfaces/ILoadingScreenService.h"

#include <utility>

namespace Ui::LoadingScreen {

LoadingScreenHandle::LoadingScreenHandle(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                                         Engine::Scene::Ref<ILoadingScreen> screen, float shownAtSeconds)
    : host(std::move(hostObject)), controller(std::move(screen)), shownAt(shownAtSeconds) {}

Engine::Async::Task<LoadingScreenHandle> LoadingScreenHandle::ShowAsync(
    std::shared_ptr<ILoadingScreenService> service, std::string title, std::string mapName,
    std::string status) {
    if (!service) {
        Logging::Logger::Warning("ILoadingScreenService не зарегистрирован — экран загрузки не показан",
                                 "LoadingScreen");
        co_return LoadingScreenHandle();
    }
    LoadingScreenHandle handle =
        co_await service->ShowAsync(std::move(title), std::move(mapName), std::move(status));
    co_return handle;
}

// Hide is static and takes its arguments by value: the coroutine keeps its own copies, so the task
// can outlive this handle.
Engine::Async::Task<void> LoadingScreenHandle::HideAsync() const {
    return Hide(host, shownAt);
}

Engine::Async::Task<void> LoadingScreenHandle::Hide(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                                                    float shownAtSeconds) {
    // Shown at 10.0 s and hidden at 10.2 s, 0.2 s have elapsed and the wait is 0.3 s.
    const float elapsed = Engine::Time::Time::RealtimeSinceStartup() - shownAtSeconds;
    if (elapsed < MinDurationSeconds) {
        co_await Utils::AsyncDelay::Seconds(MinDurationSeconds - elapsed);
    }
    // Resolved only after the wait, since the object may have been destroyed meanwhile.
    if (Engine::Scene::GameObject* object = hostObject.Get()) {
        Engine::Scene::Object::Destroy(*object);
    }
}

}  // namespace Ui::LoadingScreen
