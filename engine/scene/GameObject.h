#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::Scene {

class Scene;

// A node of a scene: name, tag, layer, active flag, a transform and the components it owns. Created
// in a scene (or under a parent) and destroyed through Object::Destroy; the scene or the parent
// owns it. Main thread only.
class GameObject final : public Object {
public:
    // A new object in the active scene, or under parent (in the parent's scene).
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);
    // The first active object of that name in the loaded scene or among the persistent objects; a name
    // with '/' is a path from such an object down through its children. Null when there is none.
    static GameObject* Find(std::string_view name);
    // The first active object carrying that tag, in the loaded scene and then among the persistent
    // objects, each in hierarchy order. Null when there is none.
    static GameObject* FindWithTag(std::string_view tag);

    ~GameObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    bool CompareTag(std::string_view value) const { return tag == value; }
    int Layer() const { return layer; }
    void SetLayer(int value) { layer = value; }

    bool ActiveSelf() const { return activeSelf; }
    // Active itself, all its parents active, and not being destroyed.
    bool ActiveInHierarchy() const { return activeInHierarchy && !destroyRequested; }
    // Activation wakes and enables the components of every object that becomes active in the
    // hierarchy; deactivation disables those of every object that stops being active.
    void SetActive(bool value);

    Transform& transform() { return transformNode; }
    const Transform& transform() const { return transformNode; }
    // The scene that holds the object (the persistent scene for objects kept across loads).
    Scene& scene() const { return *owningScene; }

    // Constructs T(args...) on this object. On an active object the component wakes at once (Awake,
    // then OnEnable), except while its scene or template is being built.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }

    // The first component that is a T (a component class or an interface), or null.
    template <typename T>
    T* GetComponent() const {
        for (const auto& component : components) {
            if (!component->destroying) {
                if (T* match = dynamic_cast<T*>(component.get())) {
                    return match;
                }
            }
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectComponents(found);
        return found;
    }

    // Depth first from this object; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : transformNode.children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }

    // This object first, then its parents.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* node = &transformNode; node != nullptr; node = node->Parent()) {
            if (T* found = node->gameObject().GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    // Trigger contacts, for the physics layer: delivered to every woken component of an active object
    // (disabled ones included, so that a trigger can enable a behaviour).
    void SendTriggerEnter2D(GameObject& other);
    void SendTriggerExit2D(GameObject& other);

private:
    friend class SceneManager;
    friend class Transform;
    friend class Scene;

    GameObject(std::string objectName, Scene& holder);

    void Attach(std::unique_ptr<Component> component);

    template <typename T>
    void CollectComponents(std::vector<T*>& found) const {
        for (const auto& component : components) {
            if (!component->destroying) {
                if (T* match = dynamic_cast<T*>(component.get())) {
                    found.push_back(match);
                }
            }
        }
    }

    template <typename T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        CollectComponents(found);
        for (const auto& child : transformNode.children) {
            child->CollectInChildren(found, includeInactive);
        }
    }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;   // cached: activeSelf and every parent active
    bool constructing = false;       // built by a scene builder or a template; wakes when the build ends
    bool destroyRequested = false;   // out of play, destroyed at the destruction point
    bool destroying = false;         // destruction callbacks have begun
    std::uint64_t destroyBatch = 0;  // the destruction pass that frees it
    Scene* owningScene;
    Transform transformNode;
    std::vector<std::unique_ptr<Component>> components;
};

template <typename T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}

}  // namespace Engine::Scene
