#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Di {
class Container;
}

namespace Engine::Scene {

class GameObject;

// One loaded scene: its root objects (which own their subtrees) and its own dependency-injection
// container, a child of the application container (or a standalone one when there is none), made
// when the scene loads and disposed when it unloads. Made and destroyed by the SceneManager only.
// Main thread only.
class Scene final {
public:
    Scene(std::string sceneName, int sceneBuildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    // Position in the build order; -1 for the start-up scene and the persistent scene.
    int BuildIndex() const { return buildIndex; }

    // Made on first use for the start-up and persistent scenes, at load for a loaded scene.
    Engine::Di::Container& Container();

    // A new root object of this scene.
    GameObject& CreateGameObject(std::string objectName = "GameObject");

    std::vector<GameObject*> RootObjects() const;
    std::size_t RootCount() const { return roots.size(); }

    // Injects every component of root's subtree (inactive ones included) with this scene's container:
    // the explicit injection of an object created at run time. A component whose injection throws is
    // reported on the console and the others are still injected.
    void InjectGameObject(GameObject& root);

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;

    std::string name;
    int buildIndex;
    std::unique_ptr<Engine::Di::Container> container;
    std::vector<std::unique_ptr<GameObject>> roots;
};

}  // namespace Engine::Scene
