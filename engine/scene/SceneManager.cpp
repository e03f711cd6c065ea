#include "engine/scene/SceneManager.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <unordered_set>

namespace Engine::Scene {
namespace {

constexpr const char* PERSISTENT_SCENE_NAME = "DontDestroyOnLoad";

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
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

// Runs one callback of a component. A throwing callback is reported and the pass goes on, so that one
// broken component never stops the frame. The type is taken before the call: the callback may destroy
// the component.
template <typename Call>
void Invoke(const char* what, Component& component, Call call) {
    const std::type_info& type = typeid(component);
    try {
        call();
    } catch (...) {
        ReportFailure(what, TypeName(type), std::current_exception());
    }
}

// Pre-order walk of a subtree.
template <typename Visit>
void WalkSubtree(GameObject& root, Visit&& visit) {
    visit(root);
    Transform& node = root.transform();
    for (std::size_t index = 0; index < node.ChildCount(); ++index) {
        WalkSubtree(node.GetChild(index).gameObject(), visit);
    }
}

}  // namespace

SceneManager& SceneManager::Instance() {
    return Engine::Runtime::Current().Get<SceneManager>();
}

SceneManager::SceneManager()
    : active(std::make_unique<Scene>("", -1)),
      persistent(std::make_unique<Scene>(PERSISTENT_SCENE_NAME, -1)) {}

SceneManager::~SceneManager() {
    UnloadAll();
}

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
    pendingLoad.reset();
    const SceneEntry entry = scenes[index];

    DestroyAllIn(*active);
    if (active->container) {
        active->container->Dispose();
    }
    active.reset();

    active = std::make_unique<Scene>(entry.name, static_cast<int>(index));
    active->Container();
    BeginConstruction();
    try {
        if (entry.builder) {
            entry.builder(*active);
        }
    } catch (...) {
        ReportFailure("Builder", "scene " + entry.name, std::current_exception());
    }
    EndConstruction(active.get());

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
    std::unique_ptr<GameObject> moved = std::move(*found);
    source.roots.erase(found);
    target.roots.push_back(std::move(moved));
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

// ---------------------------------------------------------------------------------------------------
// Templates

void SceneManager::RegisterTemplate(std::string name, Template source) {
    templates[std::move(name)] = std::move(source);
}

bool SceneManager::HasTemplate(std::string_view name) const {
    return templates.find(name) != templates.end();
}

GameObject* SceneManager::Instantiate(std::string_view templateName, Transform* parent) {
    auto found = templates.find(templateName);
    if (found == templates.end()) {
        Console::Error("[Scene] Template '" + std::string(templateName) + "' is not registered");
        return nullptr;
    }
    const Template source = found->second;  // the template may register others while it runs
    return InstantiateNamed(source, std::string(templateName), std::nullopt, parent);
}

GameObject* SceneManager::Instantiate(std::string_view templateName, Vector3 position, Transform* parent) {
    auto found = templates.find(templateName);
    if (found == templates.end()) {
        Console::Error("[Scene] Template '" + std::string(templateName) + "' is not registered");
        return nullptr;
    }
    const Template source = found->second;
    return InstantiateNamed(source, std::string(templateName), position, parent);
}

GameObject* SceneManager::Instantiate(const Template& source, Transform* parent) {
    return InstantiateNamed(source, "GameObject", std::nullopt, parent);
}

GameObject* SceneManager::Instantiate(const Template& source, Vector3 position, Transform* parent) {
    return InstantiateNamed(source, "GameObject", position, parent);
}

GameObject* SceneManager::InstantiateNamed(const Template& source, std::string rootName,
                                           std::optional<Vector3> position, Transform* parent) {
    if (!source) {
        Console::Error("[Scene] Cannot instantiate '" + rootName + "': the template is empty");
        return nullptr;
    }
    BeginConstruction();
    Scene& holder = parent != nullptr ? parent->gameObject().scene() : *active;
    GameObject& root = NewObject(rootName, holder, parent);
    const std::weak_ptr<const void> rootToken = root.LifeToken();
    try {
        source(root);
    } catch (...) {
        ReportFailure("Template", rootName, std::current_exception());
    }
    if (position && !rootToken.expired()) {
        root.transform().SetPosition(*position);
    }
    EndConstruction(nullptr);
    return rootToken.expired() ? nullptr : &root;
}

// ---------------------------------------------------------------------------------------------------
// Objects and activation

GameObject& SceneManager::NewObject(std::string name, Scene& scene, Transform* parent) {
    std::unique_ptr<GameObject> created(new GameObject(std::move(name), scene));
    GameObject& object = *created;
    if (parent != nullptr) {
        GameObject& parentObject = parent->gameObject();
        object.owningScene = parentObject.owningScene;
        object.activeInHierarchy = parentObject.activeInHierarchy;
        object.destroyRequested = parentObject.destroyRequested || parentObject.destroying;
        object.transformNode.parent = parent;
        parent->children.push_back(std::move(created));
    } else {
        scene.roots.push_back(std::move(created));
    }
    if (constructionDepth > 0) {
        object.constructing = true;
        constructionBatch.push_back({&object, object.LifeToken()});
    }
    return object;
}

void SceneManager::Attach(GameObject& object, std::unique_ptr<Component> component) {
    component->owner = &object;
    Component& added = *component;
    object.components.push_back(std::move(component));
    if (!object.constructing && !object.destroying && object.ActiveInHierarchy()) {
        Wake({&added, added.LifeToken()});
    }
}

void SceneManager::SetActive(GameObject& object, bool value) {
    if (object.activeSelf == value) {
        return;
    }
    object.activeSelf = value;
    RefreshActivation(object);
}

void SceneManager::RefreshActivation(GameObject& object) {
    const Transform* parent = object.transformNode.parent;
    const bool parentActive = parent == nullptr || parent->gameObject().activeInHierarchy;
    const bool nowActive = parentActive && object.activeSelf;
    if (nowActive == object.activeInHierarchy) {
        return;
    }
    // Recompute the cached flags of the subtree first, so that every callback below sees the final
    // state. Every object whose flag changes changes the same way.
    std::vector<Handle> changed;
    const auto update = [&changed](auto& self, GameObject& node, bool above) -> void {
        const bool now = above && node.activeSelf;
        if (now == node.activeInHierarchy) {
            return;  // nothing below changes either
        }
        node.activeInHierarchy = now;
        for (const auto& component : node.components) {
            changed.push_back({component.get(), component->LifeToken()});
        }
        for (const auto& child : node.transformNode.children) {
            self(self, *child, now);
        }
    };
    update(update, object, parentActive);

    for (const Handle& handle : changed) {
        if (!handle.Alive()) {
            continue;
        }
        if (nowActive) {
            Wake(handle);
        } else if (handle.component->onEnabled) {
            DisableNow(*handle.component);
        }
    }
}

void SceneManager::SetEnabled(Component& component, bool value) {
    if (component.enabledFlag == value) {
        return;
    }
    component.enabledFlag = value;
    if (value) {
        Wake({&component, component.LifeToken()});
    } else if (component.onEnabled) {
        DisableNow(component);
    }
}

void SceneManager::Reparent(GameObject& object, Transform* newParent, bool worldPositionStays) {
    Transform& node = object.transformNode;
    if (newParent == node.parent) {
        return;
    }
    if (object.destroying || (newParent != nullptr && newParent->gameObject().destroying)) {
        Console::Error("[Scene] Cannot reparent '" + object.name +
                       "': an object involved is being destroyed");
        return;
    }
    if (newParent != nullptr && newParent->IsChildOf(node)) {
        Console::Error("[Scene] Cannot make '" + object.name + "' a child of its own descendant '" +
                       newParent->gameObject().Name() + "'");
        return;
    }
    const Vector3 worldPosition = node.Position();
    const float worldRotation = node.Rotation();
    const Vector3 worldScale = node.LossyScale();

    auto& from = node.parent != nullptr ? node.parent->children : object.owningScene->roots;
    auto found = std::find_if(
        from.begin(), from.end(),
        [&object](const std::unique_ptr<GameObject>& candidate) { return candidate.get() == &object; });
    assert(found != from.end() && "an object is always in its owner's list");
    std::unique_ptr<GameObject> moved = std::move(*found);
    from.erase(found);

    Scene* targetScene = object.owningScene;
    if (newParent != nullptr) {
        targetScene = newParent->gameObject().owningScene;
        newParent->children.push_back(std::move(moved));
    } else {
        targetScene->roots.push_back(std::move(moved));
    }
    node.parent = newParent;
    if (targetScene != object.owningScene) {
        WalkSubtree(object, [targetScene](GameObject& each) { each.owningScene = targetScene; });
    }
    if (newParent != nullptr && newParent->gameObject().destroyRequested && !object.destroyRequested) {
        WalkSubtree(object, [](GameObject& each) { each.destroyRequested = true; });
    }

    if (worldPositionStays) {
        node.SetPosition(worldPosition);
        node.SetRotation(worldRotation);
        const Vector3 parentScale =
            newParent != nullptr ? newParent->LossyScale() : Vector3{1.0f, 1.0f, 1.0f};
        const auto divide = [](float value, float divisor) {
            return divisor == 0.0f ? 0.0f : value / divisor;
        };
        node.SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                            divide(worldScale.z, parentScale.z)});
    }

    RefreshActivation(object);
}

// ---------------------------------------------------------------------------------------------------
// Construction and injection

void SceneManager::EndConstruction(Scene* injectWith) {
    if (--constructionDepth > 0) {
        return;
    }
    std::vector<ObjectHandle> built;
    built.swap(constructionBatch);
    std::vector<Handle> components;
    for (const ObjectHandle& handle : built) {
        if (!handle.Alive()) {
            continue;
        }
        handle.object->constructing = false;
        for (const auto& component : handle.object->components) {
            components.push_back({component.get(), component->LifeToken()});
        }
    }
    if (injectWith != nullptr) {
        InjectComponents(injectWith->Container(), components);
    }
    for (const Handle& handle : components) {
        if (handle.Alive()) {
            Wake(handle);
        }
    }
}

void SceneManager::InjectComponents(Engine::Di::Container& container, const std::vector<Handle>& components) {
    for (const Handle& handle : components) {
        if (!handle.Alive()) {
            continue;
        }
        try {
            container.InjectInto(*handle.component);
        } catch (...) {
            ReportFailure("Injection", handle.component->gameObject().Name(), std::current_exception());
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Callbacks

void SceneManager::Wake(const Handle& handle) {
    Component& component = *handle.component;
    GameObject& object = *component.owner;
    if (object.constructing || object.destroying || component.destroyRequested || component.destroying ||
        !object.ActiveInHierarchy()) {
        return;
    }
    if (!component.awake) {
        component.awake = true;
        Invoke("Awake", component, [&component] { component.Awake(); });
        if (!handle.Alive() || !object.ActiveInHierarchy() || component.destroyRequested) {
            return;
        }
    }
    if (component.enabledFlag && !component.onEnabled) {
        EnableNow(component);
    }
}

void SceneManager::EnableNow(Component& component) {
    component.onEnabled = true;
    component.early = component.ExecutionOrder() < 0;
    std::vector<Component*>& list = component.early ? earlyList : updateList;
    component.updateSlot = list.size();
    list.push_back(&component);
    earlyUnsorted = earlyUnsorted || component.early;
    if (!component.started && component.startSlot == Component::NO_SLOT) {
        component.startSlot = startQueue.size();
        startQueue.push_back(&component);
    }
    Invoke("OnEnable", component, [&component] { component.OnEnable(); });
}

void SceneManager::DisableNow(Component& component) {
    component.onEnabled = false;
    TakeOffUpdateList(component);
    Invoke("OnDisable", component, [&component] { component.OnDisable(); });
    CompactUpdateList();
}

// Takes a component out of every pass without a callback (its callbacks have run already).
void SceneManager::Unlink(Component& component) {
    TakeOffUpdateList(component);
    if (component.startSlot != Component::NO_SLOT) {
        startQueue[component.startSlot] = nullptr;
        component.startSlot = Component::NO_SLOT;
    }
    component.onEnabled = false;
}

void SceneManager::TakeOffUpdateList(Component& component) {
    if (component.updateSlot == Component::NO_SLOT) {
        return;
    }
    if (component.early) {
        earlyList[component.updateSlot] = nullptr;
        ++earlyHoles;
    } else {
        updateList[component.updateSlot] = nullptr;
        ++updateHoles;
    }
    component.updateSlot = Component::NO_SLOT;
}

namespace {

// Drops the holes of a pass list.
void Compact(std::vector<Component*>& list, std::size_t& holes) {
    std::size_t kept = 0;
    for (Component* component : list) {
        if (component != nullptr) {
            list[kept++] = component;
        }
    }
    list.resize(kept);
    holes = 0;
}

}  // namespace

void SceneManager::CompactUpdateList() {
    if (passDepth > 0) {
        return;
    }
    const auto Renumber = [](std::vector<Component*>& list) {
        for (std::size_t index = 0; index < list.size(); ++index) {
            list[index]->updateSlot = index;
        }
    };
    if (updateHoles != 0 && updateHoles * 4 >= updateList.size()) {
        Compact(updateList, updateHoles);
        Renumber(updateList);
    }
    if (earlyUnsorted || (earlyHoles != 0 && earlyHoles * 4 >= earlyList.size())) {
        Compact(earlyList, earlyHoles);
        // Holes dropped first: the sort reads every entry's order.
        std::stable_sort(earlyList.begin(), earlyList.end(), [](const Component* a, const Component* b) {
            return a->ExecutionOrder() < b->ExecutionOrder();
        });
        Renumber(earlyList);
        earlyUnsorted = false;
    }
}

template <typename Call>
void SceneManager::ForEachEnabled(bool startedOnly, Call call) {
    CompactUpdateList();  // sorts the components of negative order that joined since the last pass
    ++passDepth;
    // Components enabled during the pass wait for the next one.
    const std::size_t earlyCount = earlyList.size();
    const std::size_t count = updateList.size();
    const auto visit = [&](Component* component) {
        if (component == nullptr || component->destroyRequested || component->owner->destroyRequested ||
            (startedOnly && !component->started)) {
            return;
        }
        call(*component);
    };
    for (std::size_t index = 0; index < earlyCount; ++index) {
        visit(earlyList[index]);
    }
    for (std::size_t index = 0; index < count; ++index) {
        visit(updateList[index]);
    }
    --passDepth;
    CompactUpdateList();
}

void SceneManager::RunStart() {
    // Runs until the queue is empty: a component enabled by another's Start starts in the same pass.
    for (std::size_t index = 0; index < startQueue.size(); ++index) {
        Component* component = startQueue[index];
        if (component == nullptr) {
            continue;
        }
        startQueue[index] = nullptr;
        component->startSlot = Component::NO_SLOT;
        if (component->started || !component->onEnabled || component->destroyRequested ||
            component->owner->destroyRequested) {
            continue;  // a disabled component queues again when enabled
        }
        component->started = true;
        Invoke("Start", *component, [component] { component->Start(); });
    }
    startQueue.clear();
}

void SceneManager::RunFixedUpdate() {
    ForEachEnabled(true, [](Component& component) {
        Invoke("FixedUpdate", component, [&component] { component.FixedUpdate(); });
    });
}

void SceneManager::RunUpdate() {
    ForEachEnabled(true, [](Component& component) {
        Invoke("Update", component, [&component] { component.Update(); });
    });
}

void SceneManager::RunLateUpdate() {
    ForEachEnabled(true, [](Component& component) {
        Invoke("LateUpdate", component, [&component] { component.LateUpdate(); });
    });
}

void SceneManager::SendApplicationPause(bool paused) {
    ForEachEnabled(false, [paused](Component& component) {
        Invoke("OnApplicationPause", component,
               [&component, paused] { component.OnApplicationPause(paused); });
    });
}

void SceneManager::SendApplicationQuit() {
    ForEachEnabled(false, [](Component& component) {
        Invoke("OnApplicationQuit", component, [&component] { component.OnApplicationQuit(); });
    });
}

// ---------------------------------------------------------------------------------------------------
// Destruction

void SceneManager::Destroy(GameObject& object) {
    if (object.destroyRequested || object.destroying) {
        return;
    }
    WalkSubtree(object, [](GameObject& each) { each.destroyRequested = true; });
    destroyQueue.push_back({&object, nullptr, object.LifeToken()});
}

void SceneManager::Destroy(Component& component) {
    if (component.destroyRequested || component.destroying) {
        return;
    }
    component.destroyRequested = true;
    destroyQueue.push_back({nullptr, &component, component.LifeToken()});
}

void SceneManager::DestroyImmediate(GameObject& object) {
    DestroyObjectsNow({&object});
}

void SceneManager::DestroyImmediate(Component& component) {
    DestroyComponentNow(component);
}

void SceneManager::ProcessDestroyed() {
    // Destruction callbacks may destroy more; those go in the same pass.
    while (!destroyQueue.empty()) {
        std::vector<DestroyRequest> requests;
        requests.swap(destroyQueue);
        std::vector<ObjectHandle> objects;
        for (const DestroyRequest& request : requests) {
            if (request.token.expired()) {
                continue;
            }
            if (request.component != nullptr) {
                DestroyComponentNow(*request.component);
            } else {
                objects.push_back({request.object, request.token});
            }
        }
        std::vector<GameObject*> alive;
        for (const ObjectHandle& handle : objects) {
            if (handle.Alive()) {  // a component's OnDestroy may have destroyed it meanwhile
                alive.push_back(handle.object);
            }
        }
        DestroyObjectsNow(alive);
    }
}

void SceneManager::DestroyObjectsNow(const std::vector<GameObject*>& roots) {
    const std::uint64_t batch = ++lastDestroyBatch;
    std::vector<ObjectHandle> objects;
    for (GameObject* root : roots) {
        if (root->destroying) {
            continue;  // an outer pass owns it
        }
        WalkSubtree(*root, [&objects, batch](GameObject& each) {
            if (!each.destroying) {
                each.destroying = true;
                each.destroyRequested = true;
                each.destroyBatch = batch;
                objects.push_back({&each, each.LifeToken()});
            }
        });
    }
    if (objects.empty()) {
        return;
    }

    std::vector<Handle> components;
    for (const ObjectHandle& handle : objects) {
        for (const auto& component : handle.object->components) {
            components.push_back({component.get(), component->LifeToken()});
        }
    }
    // Every OnDisable of the batch, then every OnDestroy, parents before children.
    for (const Handle& handle : components) {
        if (handle.Alive() && handle.component->onEnabled) {
            DisableNow(*handle.component);
        }
    }
    for (const Handle& handle : components) {
        if (handle.Alive() && !handle.component->destroying) {
            Component& component = *handle.component;
            component.destroying = true;
            component.destroyRequested = true;
            if (component.awake) {
                Invoke("OnDestroy", component, [&component] { component.OnDestroy(); });
            }
        }
    }

    // The tree as it is now (callbacks may have added to it): out of every pass, lives ended.
    std::vector<GameObject*> tops;
    for (const ObjectHandle& handle : objects) {
        if (!handle.Alive() || handle.object->destroyBatch != batch) {
            continue;
        }
        GameObject& object = *handle.object;
        const Transform* parent = object.transformNode.parent;
        if (parent == nullptr || parent->gameObject().destroyBatch != batch) {
            tops.push_back(&object);
        }
    }
    for (GameObject* top : tops) {
        WalkSubtree(*top, [this](GameObject& each) {
            for (const auto& component : each.components) {
                Unlink(*component);
                component->destroying = true;
                component->EndAsyncLifetime();
                component->EndLife();
            }
            each.destroying = true;
            each.EndLife();
        });
    }

    // Free the tops: out of their owners' lists first, then released, so that no destructor runs
    // while a list is being changed.
    std::vector<std::unique_ptr<GameObject>> released;
    std::unordered_set<std::vector<std::unique_ptr<GameObject>>*> lists;
    for (GameObject* top : tops) {
        Transform* parent = top->transformNode.parent;
        lists.insert(parent != nullptr ? &parent->children : &top->owningScene->roots);
    }
    for (auto* list : lists) {
        auto split = std::stable_partition(
            list->begin(), list->end(),
            [batch](const std::unique_ptr<GameObject>& each) { return each->destroyBatch != batch; });
        std::move(split, list->end(), std::back_inserter(released));
        list->erase(split, list->end());
    }
    released.clear();
    CompactUpdateList();
}

void SceneManager::DestroyComponentNow(Component& component) {
    if (component.destroying || component.owner->destroying) {
        return;  // under way already, or part of its object's destruction
    }
    const Handle handle{&component, component.LifeToken()};
    component.destroyRequested = true;
    if (component.onEnabled) {
        DisableNow(component);
    }
    if (!handle.Alive() || component.destroying) {
        return;
    }
    component.destroying = true;
    if (component.awake) {
        Invoke("OnDestroy", component, [&component] { component.OnDestroy(); });
    }
    if (!handle.Alive()) {
        return;
    }
    Unlink(component);
    component.EndAsyncLifetime();
    component.EndLife();
    auto& list = component.owner->components;
    auto found = std::find_if(list.begin(), list.end(), [&component](const std::unique_ptr<Component>& each) {
        return each.get() == &component;
    });
    if (found != list.end()) {
        std::unique_ptr<Component> released = std::move(*found);
        list.erase(found);
        released.reset();
    }
    CompactUpdateList();
}

void SceneManager::DestroyAllIn(Scene& scene) {
    // Destruction callbacks may create objects in the scene that is going; they go with it. Roots that
    // an enclosing destruction pass is already destroying are left to that pass.
    for (;;) {
        std::vector<GameObject*> roots;
        for (const auto& root : scene.roots) {
            if (!root->destroying) {
                roots.push_back(root.get());
            }
        }
        if (roots.empty()) {
            return;
        }
        DestroyObjectsNow(roots);
    }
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
    updateList.clear();
    updateHoles = 0;
    earlyList.clear();
    earlyHoles = 0;
    earlyUnsorted = false;
    constructionBatch.clear();
    constructionDepth = 0;
}

void SceneManager::Reset() {
    UnloadAll();
    scenes.clear();
    templates.clear();
    loadedListeners.clear();
}

// ---------------------------------------------------------------------------------------------------
// Lookups

void SceneManager::VisitComponents(bool includeInactive, const std::function<bool(Component&)>& visit) const {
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
