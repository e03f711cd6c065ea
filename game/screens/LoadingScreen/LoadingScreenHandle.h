#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Ref.h"

#include <string>

namespace Engine::Scene {
class GameObject;
}

namespace Ui::LoadingScreen {

class LoadingScreenController;

// One shown loading screen, owned by the caller that showed it: ShowAsync makes a new screen that
// survives scene loads, the caller drives it through Controller() while its map loads, and HideAsync
// removes it, keeping it visible for at least MinDurationSeconds after the handle was made. Copies
// refer to the same screen. Main thread only; all times are real time since start-up.
class LoadingScreenHandle final {
public:
    static constexpr float MinDurationSeconds = 0.5f;
    static constexpr const char* OBJECT_NAME = "LoadingScreen";

    // Shows a new screen with the given texts (an empty one keeps the markup's text) at progress 0,
    // and completes with its handle two frames later. An exception while creating fails the task.
    static Engine::Async::Task<LoadingScreenHandle> ShowAsync(std::string title, std::string mapName,
                                                              std::string status);

    // The screen's controller; null once the screen has been removed.
    LoadingScreenController* Controller() const { return controller.Get(); }
    // Completes once the screen has been removed, at the earliest MinDurationSeconds after the
    // handle was made. A second call finds the screen gone and only waits out that time.
    Engine::Async::Task<void> HideAsync() const;

    float ShownAt() const { return shownAt; }

private:
    LoadingScreenHandle(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                        Engine::Scene::Ref<LoadingScreenController> screen, float shownAtSeconds);

    static Engine::Async::Task<void> Hide(Engine::Scene::Ref<Engine::Scene::GameObject> hostObject,
                                          float shownAtSeconds);

    Engine::Scene::Ref<Engine::Scene::GameObject> host;
    Engine::Scene::Ref<LoadingScreenController> controller;
    float shownAt = 0.0f;
};

}  // namespace Ui::LoadingScreen
