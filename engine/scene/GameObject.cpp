/*
 * Creates, finds and tears down scene objects and delivers trigger events to their components.
 * Changes of state go through the SceneManager singleton, and a lookup by tag walks the trees of
 * the active scene, then those of the persistent one. Trigger delivery first collects handles to
 * the components and checks each again before its call, because a callback may destroy objects or
 * components.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Console.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <exception>
#include <string>

namespace Engine::Scene {

GameObject& GameObject::Create(std::string name, Transform* parent) {
    SceneManager& manager = SceneManager::Instance();
    // A child joins its parent's scene, which need not be the active one.
    Scene& holder = parent != nullptr ? parent->gameObject().scene() : manager.ActiveScene();
    return manager.NewObject(std::move(name), holder, parent);
}

GameObject* GameObject::Find(std::string_view name) {
    return SceneManager::Instance().FindGameObject(name);
}

namespace {

// Searches depth first, a parent before its children and the children in order. An inactive object
// ends the search of its whole subtree.
GameObject* FindTagged(GameObject& object, std::string_view tag) {
    if (!object.ActiveInHierarchy()) {
        return nullptr;
    }
    if (object.CompareTag(tag)) {
        return &object;
    }
    for (std::size_t i = 0; i < object.transform().ChildCount(); ++i) {
        if (GameObject* found = FindTagged(object.transform().GetChild(i).gameObject(), tag)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto& scenes = SceneManager::Instance();
    for (Scene* scene : {&scenes.ActiveScene(), &scenes.PersistentScene()}) {
        for (GameObject* root : scene->RootObjects()) {
            if (GameObject* found = FindTagged(*root, tag)) {
                return found;
            }
        }
    }
    return nullptr;
}

GameObject::GameObject(std::string objectName, Scene& holder)
    : name(std::move(objectName)), owningScene(&holder), transformNode(*this) {}

// Children go first (they are owned by the transform), then the components.
GameObject::~GameObject() {
    transformNode.children.clear();
    components.clear();
}

void GameObject::SetActive(bool value) {
    SceneManager::Instance().SetActive(*this, value);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    SceneManager::Instance().Attach(*this, std::move(component));
}

namespace {

template <typename Deliver>
void DeliverTrigger(GameObject& self, GameObject& other, const char* what, Deliver deliver) {
    if (!self.ActiveInHierarchy()) {
        return;
    }
    // Handles are kept instead of pointers so that the loop can test before each call whether the
    // target still exists. Components added by a callback are not in the list and miss this event.
    const Ref<GameObject> otherRef(other);
    std::vector<Ref<Component>> targets;
    for (Component* component : self.GetComponents<Component>()) {
        targets.emplace_back(component);
    }
    for (const Ref<Component>& target : targets) {
        Component* component = target.Get();
        GameObject* contact = otherRef.Get();
        if (component == nullptr || contact == nullptr || !self.ActiveInHierarchy()) {
            continue;
        }
        // A std::exception from one component is logged and the rest still get the event; other
        // thrown types pass through.
        try {
            deliver(*component, *contact);
        } catch (const std::exception& error) {
            Console::Error(std::string("[Scene] ") + what + " of '" + self.Name() +
                           "' threw: " + error.what());
        }
    }
}

}  // namespace

void GameObject::SendTriggerEnter2D(GameObject& other) {
    DeliverTrigger(*this, other, "OnTriggerEnter2D", [](Component& component, GameObject& contact) {
        // This test sits in the member's lambda because awake is private and Component befriends
        // GameObject, not the free helper. It skips components that have not woken or are waiting
        // to be destroyed.
        if (component.awake && !component.destroyRequested) {
            component.OnTriggerEnter2D(contact);
        }
    });
}

void GameObject::SendTriggerExit2D(GameObject& other) {
    DeliverTrigger(*this, other, "OnTriggerExit2D", [](Component& component, GameObject& contact) {
        if (component.awake && !component.destroyRequested) {
            component.OnTriggerExit2D(contact);
        }
    });
}

}  // namespace Engine::Scene
