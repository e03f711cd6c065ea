#include "app/GameScenes.h"

#include "app/StartSceneLoader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace App {

void GameScenes::Register() {
    auto& scenes = Engine::Scene::SceneManager::Instance();
    scenes.RegisterScene(FIRST_SCENE, [](Engine::Scene::Scene& scene) {
        scene.CreateGameObject("StartScript").AddComponent<StartSceneLoader>(FIRST_SCENE_DELAY);
    });
    scenes.RegisterScene(MAIN_MENU, [](Engine::Scene::Scene&) {});
}

}  // namespace App
