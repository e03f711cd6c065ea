#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace Engine::Scene {

class Component;
class GameObject;

// Base of everything a scene owns (game objects and components). Each object carries a life token
// that weak references (Ref<T>) watch: the token ends at the object's destruction point, so a Ref
// reads as empty from then on, while the memory itself is released by its owner right after.
// Main thread only.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Watched by Ref<T>; expired once the object has been destroyed.
    std::weak_ptr<const void> LifeToken() const { return lifeToken; }

    // Destroys a game object (with its children) or a component at the end of the current frame.
    // The target is out of play at once (no further updates, not found by lookups); OnDisable and
    // OnDestroy run at the destruction point. Destroying twice is harmless.
    static void Destroy(Object& target);
    // Destroys at once, with the same callbacks, also from inside a callback (the frame's passes skip
    // what is gone). For tests and teardown; game code uses Destroy.
    static void DestroyImmediate(Object& target);
    // Keeps the root of the target's hierarchy (a game object, or the object of a component) alive
    // across scene loads.
    static void DontDestroyOnLoad(Object& target);

    // The first component of type T (a component class or an interface) on an active object of the
    // loaded scene or of the objects kept across loads; inactive objects only when asked.
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        VisitComponents(includeInactive, [&found](Component& component) {
            found = dynamic_cast<T*>(&component);
            return found == nullptr;
        });
        return found;
    }

    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> found;
        VisitComponents(includeInactive, [&found](Component& component) {
            if (T* match = dynamic_cast<T*>(&component)) {
                found.push_back(match);
            }
            return true;
        });
        return found;
    }

protected:
    // Ends the life token: every Ref to this object reads as empty from now on.
    void EndLife() { lifeToken.reset(); }

private:
    // Calls visit for every live component of the loaded scene and the persistent objects, scene
    // first, in hierarchy order, until visit returns false.
    static void VisitComponents(bool includeInactive, const std::function<bool(Component&)>& visit);

    std::shared_ptr<const void> lifeToken = std::make_shared<char>(0);

    friend class SceneManager;
};

}  // namespace Engine::Scene
