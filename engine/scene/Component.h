#pragma once
#include "engine/async/AsyncOwner.h"
#include "engine/scene/Object.h"

#include <cstddef>
#include <vector>

namespace Engine::Di {
class Container;
}

namespace Engine::Scene {

class GameObject;
class Transform;

// Behaviour attached to a game object, owned by it. The engine calls the virtual callbacks below on
// the main thread, in this order over a component's life:
// - Awake once, when its object is first active in the hierarchy (at once when added to an active
//   object; for a loaded scene or an instantiated template, after the whole tree has been built, and
//   for a scene after every component of the scene has been injected);
// - OnEnable after Awake and on every later enable or activation, while the component is enabled;
// - Start once, before the first FixedUpdate or Update it receives;
// - FixedUpdate, Update, LateUpdate while it is enabled, its object active and it has started;
// - OnDisable on disable, deactivation, and before OnDestroy when it was enabled;
// - OnDestroy once, at its destruction point, when it had woken.
// Member coroutines of a component stop with it: they are never resumed after its destruction.
class Component : public Object, public Engine::Async::AsyncOwner {
public:
    Component() = default;
    ~Component() override;

    // The owning object; valid for the whole life of the component.
    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;

    bool enabled() const { return enabledFlag; }
    // Enabling calls OnEnable (when the object is active and the component awake), disabling calls
    // OnDisable; setting the current value does nothing.
    void SetEnabled(bool value);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const;

    // Field injection: the scene's container calls this before the component wakes (scene components)
    // or when a caller injects an object explicitly. Resolve what the component needs here.
    virtual void Inject(Engine::Di::Container& container);

    // Shortcuts to the owning object's lookups.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Where the component runs in each frame's passes: a negative order runs before every component of
    // order 0 (lowest first, equal orders in the order they were enabled); others run in the order they
    // were enabled. Read when the component is enabled.
    virtual int ExecutionOrder() const { return 0; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused);
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter2D(GameObject& other);
    virtual void OnTriggerExit2D(GameObject& other);

private:
    friend class GameObject;
    friend class SceneManager;

    static constexpr std::size_t NO_SLOT = static_cast<std::size_t>(-1);

    GameObject* owner = nullptr;
    bool enabledFlag = true;
    bool awake = false;
    bool started = false;
    bool onEnabled = false;         // OnEnable delivered and not yet matched by OnDisable
    bool destroyRequested = false;  // out of play, destroyed at the destruction point
    bool destroying = false;        // destruction callbacks have begun
    bool early = false;             // on the list of negative orders
    std::size_t updateSlot = NO_SLOT;
    std::size_t startSlot = NO_SLOT;
};

}  // namespace Engine::Scene

// The template members above are defined with GameObject, which needs this header first.
#include "engine/scene/GameObject.h"  // IWYU pragma: export
