/*
 * Start launches a coroutine without waiting for it; the active scene's build index is read only
 * after the delay, then the following index is loaded.
 */
#include "app/StartSceneLoader.h"

#include "engine/async/Waits.h"
#include "engine/scene/SceneManager.h"

namespace App {

void StartSceneLoader::Start() {
    Engine::Async::Forget(LoadNextSceneAsync(), "Loading the next scene");
}

Engine::Async::Task<void> StartSceneLoader::LoadNextSceneAsync() {
    co_await Engine::Async::WaitRealtime(delay);
    auto& scenes = Engine::Scene::SceneManager::Instance();
    const int next = scenes.ActiveScene().BuildIndex() + 1;
    scenes.LoadScene(next);
}

}  // namespace App
