/*
 * Builds a loading screen on a fresh object and completes with a handle to it two frames later.
 * The interface method only forwards to the static Show, so both ways in behave alike. Each call
 * makes another screen and neither reuses nor removes an earlier one; the caller has to hide each
 * through its handle.
 */
#include "game/screens/LoadingScreen/LoadingScreenService.h"

#include "engine/async/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/time/Time.h"
#include "game/screens/LoadingScreen/LoadingScreenController.h"

#include <utility>

namespace Ui::LoadingScreen {

Engine::Async::Task<LoadingScreenHandle> LoadingScreenService::ShowAsync(std::string title,
                                                                         std::string mapName,
                                                                         std::string status) {
    return Show(std::move(title), std::move(mapName), std::move(status));
}

Engine::Async::Task<LoadingScreenHandle> LoadingScreenService::Show(std::string title, std::string mapName,
                                                                    std::string status) {
    Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create(OBJECT_NAME);
    // Wakes and enables at once: the document is filled and the tip chosen before this returns.
    LoadingScreenController& screen = object.AddComponent<LoadingScreenController>();
    Engine::Scene::Object::DontDestroyOnLoad(object);
    if (!title.empty()) {
        screen.SetTitle(title);
    }
    if (!mapName.empty()) {
        screen.SetMapName(mapName);
    }
    if (!status.empty()) {
        screen.SetStatus(status);
    }
    // Puts the bar and the percentage at zero before the first wait, whatever values the markup
    // carries.
    screen.SetProgress(0.0f);
    Engine::Scene::Ref<Engine::Scene::GameObject> hostObject(object);
    Engine::Scene::Ref<ILoadingScreen> controllerRef(static_cast<ILoadingScreen&>(screen));
    co_await Engine::Async::NextFrame();
    co_await Engine::Async::NextFrame();
    // The time is taken after both frames, so the minimum visible duration is counted from here
    // and not from the creation of the object.
    co_return LoadingScreenHandle(hostObject, controllerRef, Engine::Time::Time::RealtimeSinceStartup());
}

}  // namespace Ui::LoadingScreen
