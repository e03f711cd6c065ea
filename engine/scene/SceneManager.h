#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {
class Runtime;
}
namespace Engine::Di {
class Container;
}

namespace Engine::Scene {

class Component;
class GameObject;
class Transform;

// The scene manager of the engine runtime: the build order of scenes, the loaded scene and the objects
// kept across loads, templates, deferred destruction, and the bookkeeping that drives the component
// callbacks for the FrameLoop. Every per-frame pass costs what the enabled components cost, and each
// pass tolerates callbacks that add or destroy objects and components or request scene loads.
// Main thread only.
class SceneManager final {
public:
    // Creates the objects and components of a scene. They wake only after the builder has returned
    // and every component of the scene has been injected with the scene's container.
    using SceneBuilder = std::function<void(Scene&)>;
    // Fills a freshly made root object (its components, its children). The tree wakes after the
    // template has returned; it is not injected.
    using Template = std::function<void(GameObject& root)>;
    using SceneLoadedHandler = std::function<void(Scene&)>;

    // The current runtime's scene manager.
    static SceneManager& Instance();
    // Torn down before the other facilities' states: its objects still reach them while destroyed.
    static constexpr int RUNTIME_STAGE = 2;

    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Adds a scene to the build order (its index is the registration order). Registering a known
    // name again replaces its builder and keeps its index.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    std::size_t SceneCount() const { return scenes.size(); }

    // Requests a load at the end of the current frame: the loaded scene is unloaded (its objects
    // destroyed, except those kept across loads, and its container disposed), then the new scene is
    // built, injected and woken, then the loaded listeners run. The last request of a frame wins.
    // An unknown name or index is reported on the console and leaves any earlier request in place.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    bool IsLoadPending() const { return pendingLoad.has_value(); }

    // The loaded scene; before the first load, an empty start-up scene named "" (build index -1).
    Scene& ActiveScene() { return *active; }
    // The holder of the objects kept across loads, named "DontDestroyOnLoad".
    Scene& PersistentScene() { return *persistent; }
    // Moves the root of object's hierarchy to the persistent scene.
    void DontDestroyOnLoad(GameObject& object);

    // Called after each load, once the new scene has woken. Returns an id for RemoveSceneLoadedListener.
    std::size_t AddSceneLoadedListener(SceneLoadedHandler handler);
    void RemoveSceneLoadedListener(std::size_t id);

    // Registering a known name again replaces the template.
    void RegisterTemplate(std::string name, Template source);
    bool HasTemplate(std::string_view name) const;
    // Makes a root named after the template (under parent when given, else in the active scene), runs
    // the template, places the root at the world position when given, then wakes the tree. Null, with
    // an error line, for an unknown template.
    GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);
    GameObject* Instantiate(std::string_view templateName, Vector3 position, Transform* parent = nullptr);
    // The same from a template value (one handed over by an importer, a designer field); the root is
    // named "GameObject" unless the template renames it. Null, with an error line, for an empty one.
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& source, Vector3 position, Transform* parent = nullptr);

    // Deferred destruction: see Object::Destroy.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);
    void DestroyImmediate(Component& component);

    // See GameObject::Find.
    GameObject* FindGameObject(std::string_view name) const;

    // The frame's passes, called by the FrameLoop in its order.
    void RunStart();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroyed();
    void ProcessPendingLoad();
    // Delivered to every enabled component of an active object.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Destroys every object, the loaded scene's and the persistent ones (OnDisable and OnDestroy
    // run), disposes their containers, drops a pending load and starts again from an empty start-up
    // scene. Registered scenes, templates and listeners stay. For shutdown.
    void UnloadAll();
    // UnloadAll, and forgets registered scenes, templates and listeners. For test teardown.
    void Reset();

    // Components currently enabled on active objects (those the per-frame passes visit).
    std::size_t EnabledComponentCount() const {
        return updateList.size() - updateHoles + earlyList.size() - earlyHoles;
    }

private:
    friend class Object;
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Scene;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };

    // A component and its life token, for passes whose callbacks may destroy what comes next.
    struct Handle {
        Component* component;
        std::weak_ptr<const void> token;
        bool Alive() const { return !token.expired(); }
    };

    struct ObjectHandle {
        GameObject* object;
        std::weak_ptr<const void> token;
        bool Alive() const { return !token.expired(); }
    };

    struct DestroyRequest {
        GameObject* object = nullptr;
        Component* component = nullptr;
        std::weak_ptr<const void> token;
    };

    friend class Engine::Runtime;
    SceneManager();
    ~SceneManager();

    static std::unique_ptr<Engine::Di::Container> MakeContainer();

    GameObject& NewObject(std::string name, Scene& scene, Transform* parent);
    void Attach(GameObject& object, std::unique_ptr<Component> component);
    void SetActive(GameObject& object, bool value);
    // Brings the cached active flags of object's subtree in line with its parent and runs the wake or
    // disable callbacks of every object whose flag changed.
    void RefreshActivation(GameObject& object);
    void SetEnabled(Component& component, bool value);
    void Reparent(GameObject& object, Transform* newParent, bool worldPositionStays);
    void MoveToScene(GameObject& root, Scene& target);

    void BeginConstruction() { ++constructionDepth; }
    // Ends a build; the outermost end injects the built components (when a scene is given) and wakes
    // the built objects that are active.
    void EndConstruction(Scene* injectWith);
    GameObject* InstantiateNamed(const Template& source, std::string rootName,
                                 std::optional<Vector3> position, Transform* parent);
    void InjectComponents(Engine::Di::Container& container, const std::vector<Handle>& components);

    void Wake(const Handle& handle);
    void EnableNow(Component& component);
    void DisableNow(Component& component);
    void Unlink(Component& component);
    void CompactUpdateList();
    void TakeOffUpdateList(Component& component);

    void DestroyObjectsNow(const std::vector<GameObject*>& roots);
    void DestroyComponentNow(Component& component);
    void DestroyAllIn(Scene& scene);

    template <typename Call>
    void ForEachEnabled(bool startedOnly, Call call);
    void VisitComponents(bool includeInactive, const std::function<bool(Component&)>& visit) const;

    std::vector<SceneEntry> scenes;
    std::map<std::string, Template, std::less<>> templates;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::optional<std::size_t> pendingLoad;
    std::vector<std::pair<std::size_t, SceneLoadedHandler>> loadedListeners;
    std::size_t nextListenerId = 1;

    // Enabled components of active objects, in enable order; a disabled one leaves a hole that is
    // compacted away when no pass is running.
    std::vector<Component*> updateList;
    std::size_t updateHoles = 0;
    // Components of negative execution order, run before updateList; sorted before a pass when a
    // component joined since the last sort.
    std::vector<Component*> earlyList;
    std::size_t earlyHoles = 0;
    bool earlyUnsorted = false;
    int passDepth = 0;
    // Enabled components that have not started yet.
    std::vector<Component*> startQueue;
    std::vector<DestroyRequest> destroyQueue;
    int constructionDepth = 0;
    std::vector<ObjectHandle> constructionBatch;
    std::uint64_t lastDestroyBatch = 0;
};

}  // namespace Engine::Scene
