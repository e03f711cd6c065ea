/*
 * Builds object trees from templates, and creates the single objects and component links all
 * builds rest on. The Instantiate overloads only choose the template, name and position;
 * InstantiateNamed makes the root, runs the template on it, places it and ends the build. While a
 * build is open, NewObject marks objects as constructing and batches them, and Attach leaves their
 * components asleep until EndConstruction.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/internal/SceneManagerSupport.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <unordered_set>

namespace Engine::Scene {

using Internal::ReportFailure;

// ---------------------------------------------------------------------------------------------------
// Templates

void SceneManager::RegisterTemplate(std::string name, Template source) {
    templates[std::move(name)] = std::move(source);
}

bool SceneManager::HasTemplate(std::string_view name) const {
    // The map's std::less<> comparator allows lookup by string_view without building a string.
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
    // The template, or a callback when the tree wakes, may destroy the root, so the token decides
    // whether the reference may still be used.
    const std::weak_ptr<const void> rootToken = root.LifeToken();
    try {
        source(root);
    } catch (...) {
        // A throwing template does not undo the build: what it made so far is placed, kept and
        // woken.
        ReportFailure("Template", rootName, std::current_exception());
    }
    // Placed after the template so the given position wins over one it set, and before the wake so
    // Awake sees the final place.
    if (position && !rootToken.expired()) {
        root.transform().SetPosition(*position);
    }
    // No scene is passed, so a build of its own is not injected. Inside a scene build the depth
    // only drops from 2 to 1, and the objects are injected and woken with that scene.
    EndConstruction(nullptr);
    return rootToken.expired() ? nullptr : &root;
}

// ---------------------------------------------------------------------------------------------------
// Objects and activation

GameObject& SceneManager::NewObject(std::string name, Scene& scene, Transform* parent) {
    std::unique_ptr<GameObject> created(new GameObject(std::move(name), scene));
    // The reference stays valid after the moves below, which change the owner of the object but
    // not its address.
    GameObject& object = *created;
    if (parent != nullptr) {
        GameObject& parentObject = parent->gameObject();
        object.owningScene = parentObject.owningScene;
        object.activeInHierarchy = parentObject.activeInHierarchy;
        // A child made under an object that is due for destruction shares its fate, and the frame
        // passes skip its components meanwhile.
        object.destroyRequested = parentObject.destroyRequested || parentObject.destroying;
        object.transformNode.parent = parent;
        parent->children.push_back(std::move(created));
    } else {
        scene.roots.push_back(std::move(created));
    }
    if (constructionDepth > 0) {
        object.constructing = true;
        // The token lets EndConstruction pass over an object destroyed before the build ends.
        constructionBatch.push_back({&object, object.LifeToken()});
    }
    return object;
}

void SceneManager::Attach(GameObject& object, std::unique_ptr<Component> component) {
    component->owner = &object;
    Component& added = *component;
    object.components.push_back(std::move(component));
    // The component is stored before it wakes, so Awake finds it in place with its owner set. On
    // an inactive object it stays asleep for now.
    if (!object.constructing && !object.destroying && object.ActiveInHierarchy()) {
        Wake({&added, added.LifeToken()});
    }
}

}  // namespace Engine::Scene
