/*
 * Creates a loading screen on its own object, returns a handle to it, and destroys the object
 * after a minimum visible time. ShowAsync records the time at which the handle is made; HideAsync
 * passes that time and the host to Hide, which waits out the remainder and then removes the
 * object.
 */
#include "game/screens/LoadingScreen/LoadingScreenHandle.h"

#include "engine/async/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/time/Time.h"
#include "game/core/Utils/AsyncDelay.h"
#include "game/screens/LoadingScreen/LoadingScreenController.h"

#include <utility>

namespace Ui::LoadingScreen {

LoadingScreenHandle::LoadingScreenHandle(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                                         Engine::Scene::Ref<LoadingScreenController> screen,
                                         float shownAtSeconds)
    : host(std::move(hostObject)), controller(std::move(screen)), shownAt(shownAtSeconds) {}

Engine::Async::Task<LoadingScreenHandle> LoadingScreenHandle::ShowAsync(std::string title,
                                                                        std::string mapName,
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
    screen.SetProgress(0.0f);
    // From here on the object is held through Ref, because it may be destroyed during the two
    // frames of waiting and a plain reference would then dangle.
    Engine::Scene::Ref<Engine::Scene::GameObject> hostObject(object);
    Engine::Scene::Ref<LoadingScreenController> controllerRef(screen);
    // A caller that awaits the handle before starting heavy work gives the engine these frames in
    // which to draw the screen.
    co_await Engine::Async::NextFrame();
    co_await Engine::Async::NextFrame();
    // The clock is read after the waits, so the two frames do not count towards the minimum
    // duration.
    co_return LoadingScreenHandle(hostObject, controllerRef, Engine::Time::Time::RealtimeSinceStartup());
}

Engine::Async::Task<void> LoadingScreenHandle::HideAsync() const {
    // Hide is static and takes copies, so the returned task does not depend on this handle staying
    // alive.
    return Hide(host, shownAt);
}

Engine::Async::Task<void> LoadingScreenHandle::Hide(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                                                    float shownAtSeconds) {
    // With the handle made at 10.0 s, a call at 10.2 s waits another 0.3 s, and a call at 11.0 s
    // goes straight to the removal.
    const float elapsed = Engine::Time::Time::RealtimeSinceStartup() - shownAtSeconds;
    if (elapsed < MinDurationSeconds) {
        co_await Utils::AsyncDelay::Seconds(MinDurationSeconds - elapsed);
    }
    // Resolved only after the wait, since something else, such as an earlier hide, may have
    // destroyed the object meanwhile.
    if (Engine::Scene::GameObject* object = hostObject.Get()) {
        Engine::Scene::Object::Destroy(*object);
    }
}

}  // namespace Ui::LoadingScreen
