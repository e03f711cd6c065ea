#include "engine/scene/Scene.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <exception>

namespace Engine::Scene {

Scene::Scene(std::string sceneName, int sceneBuildIndex)
    : name(std::move(sceneName)), buildIndex(sceneBuildIndex) {}

// Objects are destroyed (with their callbacks) by the SceneManager before a scene goes; what is left
// here is freed without callbacks, children before the container they may have used.
Scene::~Scene() {
    roots.clear();
    container.reset();
}

Engine::Di::Container& Scene::Container() {
    if (!container) {
        container = SceneManager::MakeContainer();
    }
    return *container;
}

GameObject& Scene::CreateGameObject(std::string objectName) {
    return SceneManager::Instance().NewObject(std::move(objectName), *this, nullptr);
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> result;
    result.reserve(roots.size());
    for (const auto& root : roots) {
        result.push_back(root.get());
    }
    return result;
}

void Scene::InjectGameObject(GameObject& root) {
    std::vector<SceneManager::Handle> found;
    for (Component* component : root.GetComponentsInChildren<Component>(true)) {
        found.push_back({component, component->LifeToken()});
    }
    SceneManager::Instance().InjectComponents(Container(), found);
}

}  // namespace Engine::Scene
