/*
 * Owns the loaded scene and a persistent one, and swaps the loaded one on request. LoadScene only
 * records an index; ProcessPendingLoad later destroys the old objects, disposes their container,
 * runs the new builder between BeginConstruction and EndConstruction, and calls the listeners. An
 * object is kept across that swap by moving its root, and so its whole subtree, to the persistent
 * scene. Lookups walk both hierarchies depth first, the loaded scene before the persistent one.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/internal/SceneManagerSupport.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <unordered_set>

namespace Engine::Scene {

using Internal::ReportFailure;
using Internal::WalkSubtree;

namespace Internal {

// The error is rethrown to reach its text, so it must not be null. A failing builder of a scene
// Menu gives "[Scene] Builder of 'scene Menu' threw: " and then the exception's own message.
void ReportFailure(std::string_view what, std::string_view where, const std::exception_ptr& error) {
    std::string message = "[Scene] ";
    message.append(what).append(" of '").append(where).append("' threw: ");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        message += exception.what();
    } catch (...) {
        message += "unknown exception";
    }
    Console::Error(message);
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc buffer, hence std::free as the deleter. A status other than 0
    // means failure, and the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

}  // namespace Internal

namespace {

constexpr const char* PERSISTENT_SCENE_NAME = "DontDestroyOnLoad";

}  // namespace

SceneManager& SceneManager::Instance() {
    return Engine::Runtime::Current().Get<SceneManager>();
}

// Both scenes exist from the start, so other methods dereference them without a null check. Index
// -1 lies outside the build order and cannot be loaded.
SceneManager::SceneManager()
    : active(std::make_unique<Scene>("", -1)),
      persistent(std::make_unique<Scene>(PERSISTENT_SCENE_NAME, -1)) {}

SceneManager::~SceneManager() {
    UnloadAll();
}

// A scene's container is a child of the project container when there is one, and stands alone
// otherwise.
std::unique_ptr<Engine::Di::Container> SceneManager::MakeContainer() {
    if (Engine::Di::Container* project = Engine::Di::ProjectContext::Get()) {
        return project->CreateChild();
    }
    return std::make_unique<Engine::Di::Container>();
}

// ---------------------------------------------------------------------------------------------------
// Scenes

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    for (SceneEntry& entry : scenes) {
        if (entry.name == name) {
            // Replacing in place keeps the position, so an index already held in pendingLoad still
            // means the same name.
            entry.builder = std::move(builder);
            return;
        }
    }
    scenes.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::HasScene(std::string_view name) const {
    return std::any_of(scenes.begin(), scenes.end(),
                       [name](const SceneEntry& entry) { return entry.name == name; });
}

void SceneManager::LoadScene(std::string_view name) {
    for (std::size_t index = 0; index < scenes.size(); ++index) {
        if (scenes[index].name == name) {
            // Nothing is unloaded here, so a callback may ask for a load while its own scene is
            // still running.
            pendingLoad = index;
            return;
        }
    }
    Console::Error("[Scene] Scene '" + std::string(name) +
                   "' cannot be loaded: it is not in the build order");
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= scenes.size()) {
        Console::Error("[Scene] Scene with build index " + std::to_string(buildIndex) +
                       " cannot be loaded: the build order holds " + std::to_string(scenes.size()) +
                       " scenes");
        return;
    }
    pendingLoad = static_cast<std::size_t>(buildIndex);
}

void SceneManager::ProcessPendingLoad() {
    if (!pendingLoad) {
        return;
    }
    const std::size_t index = *pendingLoad;
    // Cleared before any callback runs, so a load requested while unloading, building or in a
    // listener is kept for the next call.
    pendingLoad.reset();
    // A copy, because the builder may register scenes and make the vector reallocate under a
    // reference.
    const SceneEntry entry = scenes[index];

    // Objects go before the container is disposed, so their destroy callbacks run while it is
    // still usable.
    DestroyAllIn(*active);
    if (active->container) {
        active->container->Dispose();
    }
    // Frees the old scene before the new one is constructed; a plain assignment would let both
    // exist for a moment.
    active.reset();

    active = std::make_unique<Scene>(entry.name, static_cast<int>(index));
    active->Container();
    BeginConstruction();
    try {
        if (entry.builder) {
            entry.builder(*active);
        }
    } catch (...) {
        // After a throw the build still ends normally: the objects made so far are injected and
        // woken, and the listeners run.
        ReportFailure("Builder", "scene " + entry.name, std::current_exception());
    }
    EndConstruction(active.get());

    // Iterating over a copy lets a handler add or remove listeners. One removed during this loop
    // is still called this time, and one added waits for the next load.
    const auto listeners = loadedListeners;
    for (const auto& [id, handler] : listeners) {
        try {
            handler(*active);
        } catch (...) {
            ReportFailure("Scene loaded listener", entry.name, std::current_exception());
        }
    }
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform().Root().gameObject();
    if (root.owningScene == persistent.get()) {
        return;
    }
    MoveToScene(root, *persistent);
}

void SceneManager::MoveToScene(GameObject& root, Scene& target) {
    Scene& source = *root.owningScene;
    auto found = std::find_if(
        source.roots.begin(), source.roots.end(),
        [&root](const std::unique_ptr<GameObject>& candidate) { return candidate.get() == &root; });
    if (found == source.roots.end()) {
        return;
    }
    // Ownership leaves the slot before the erase, which would otherwise destroy the object
    // together with its children.
    std::unique_ptr<GameObject> moved = std::move(*found);
    source.roots.erase(found);
    target.roots.push_back(std::move(moved));
    // Each object stores its scene, so the whole subtree has to be updated along with the root.
    WalkSubtree(root, [&target](GameObject& object) { object.owningScene = &target; });
}

std::size_t SceneManager::AddSceneLoadedListener(SceneLoadedHandler handler) {
    const std::size_t id = nextListenerId++;
    loadedListeners.emplace_back(id, std::move(handler));
    return id;
}

void SceneManager::RemoveSceneLoadedListener(std::size_t id) {
    std::erase_if(loadedListeners, [id](const auto& listener) { return listener.first == id; });
}

void SceneManager::UnloadAll() {
    pendingLoad.reset();
    DestroyAllIn(*active);
    DestroyAllIn(*persistent);
    for (Scene* scene : {active.get(), persistent.get()}) {
        if (scene->container) {
            scene->container->Dispose();
        }
    }
    destroyQueue.clear();
    active = std::make_unique<Scene>("", -1);
    persistent = std::make_unique<Scene>(PERSISTENT_SCENE_NAME, -1);
    startQueue.clear();
    // These lists hold plain pointers to components the discarded scenes owned, so they and their
    // hole counts must be reset together.
    updateList.clear();
    updateHoles = 0;
    earlyList.clear();
    earlyHoles = 0;
    earlyUnsorted = false;
    constructionBatch.clear();
    constructionDepth = 0;
}

// The listener id counter keeps running, so an id from before the reset cannot remove a listener
// added later.
void SceneManager::Reset() {
    UnloadAll();
    scenes.clear();
    templates.clear();
    loadedListeners.clear();
}

// ---------------------------------------------------------------------------------------------------
// Lookups

void SceneManager::VisitComponents(bool includeInactive, const std::function<bool(Component&)>& visit) const {
    // The walk returns false to stop everything and true to go on, so a skipped object does not
    // end the search among its siblings. It iterates the live containers, so visit must not add or
    // remove objects or components.
    const auto walk = [&](auto& self, GameObject& object) -> bool {
        if (object.destroying || (!includeInactive && !object.ActiveInHierarchy())) {
            return true;
        }
        for (const auto& component : object.components) {
            if (!component->destroying && !visit(*component)) {
                return false;
            }
        }
        for (const auto& child : object.transformNode.children) {
            if (!self(self, *child)) {
                return false;
            }
        }
        return true;
    };
    for (const Scene* scene : {active.get(), persistent.get()}) {
        for (const auto& root : scene->roots) {
            if (!walk(walk, *root)) {
                return;
            }
        }
    }
}

// Splits the path at its first slash: "Arm/Hand/Ring" looks for an active object named "Arm" at
// any depth, then follows "Hand/Ring" below it. A name without a slash leaves the rest empty and
// matches the object itself.
GameObject* SceneManager::FindGameObject(std::string_view name) const {
    const std::size_t slash = name.find('/');
    const std::string_view first = name.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    GameObject* found = nullptr;
    const auto walk = [&](auto& self, GameObject& object) -> bool {
        if (!object.ActiveInHierarchy()) {
            return true;  // nothing below is active either
        }
        if (object.name == first) {
            if (rest.empty()) {
                found = &object;
                return false;
            }
            // Transform::Find ignores activity, so the result is checked here. If it fails, the
            // walk goes on and may find another object with the same first name.
            Transform* target = object.transformNode.Find(rest);
            if (target != nullptr && target->gameObject().ActiveInHierarchy()) {
                found = &target->gameObject();
                return false;
            }
        }
        for (const auto& child : object.transformNode.children) {
            if (!self(self, *child)) {
                return false;
            }
        }
        return true;
    };
    for (const Scene* scene : {active.get(), persistent.get()}) {
        for (const auto& root : scene->roots) {
            if (!walk(walk, *root)) {
                return found;
            }
        }
    }
    return found;
}

}  // namespace Engine::Scene
