#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Ref.h"
#include "game/screens/interfaces/ILoadingScreen.h"

#include <memory>
#include <string>

namespace Engine::Scene {
class GameObject;
}

namespace Ui::LoadingScreen {

class ILoadingScreenService;

// One shown loading screen, owned by the caller that showed it: the caller drives it through
// Controller() while its map loads, and HideAsync removes it, keeping it visible for at least
// MinDurationSeconds after the handle was made. Copies refer to the same screen; an empty handle (no
// screen could be shown) has no controller and hides at once. Main thread only; all times are real
// time since start-up.
class LoadingScreenHandle final {
public:
    static constexpr float MinDurationSeconds = 0.5f;

    LoadingScreenHandle() = default;
    // hostObject: the screen's own object, destroyed by HideAsync.
    LoadingScreenHandle(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                        Engine::Scene::Ref<ILoadingScreen> screen, float shownAtSeconds);

    // Shows a screen through service (see ILoadingScreenService::ShowAsync); without a service it
    // logs a warning and completes at once with an empty handle.
    static Engine::Async::Task<LoadingScreenHandle> ShowAsync(std::shared_ptr<ILoadingScreenService> service,
                                                              std::string title, std::string mapName,
                                                              std::string status);

    // The screen's controller; null once the screen has been removed.
    ILoadingScreen* Controller() const { return controller.Get(); }
    // Completes once the screen has been removed, at the earliest MinDurationSeconds after the
    // handle was made. A second call finds the screen gone and only waits out that time.
    Engine::Async::Task<void> HideAsync() const;

    float ShownAt() const { return shownAt; }

private:
    static Engine::Async::Task<void> Hide(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                                          float shownAtSeconds);

    Engine::Scene::Ref<Engine::Scene::GameObject> host;
    Engine::Scene::Ref<ILoadingScreen> controller;
    // An empty handle counts as shown long enough ago: it hides without waiting.
    float shownAt = -MinDurationSeconds;
};

}  // namespace Ui::LoadingScreen
