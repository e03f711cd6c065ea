/*
 * Destroys objects and components, either queued through Destroy or at once. Destroy only marks
 * the target and queues it; ProcessDestroyed later drains the queue into DestroyComponentNow and
 * DestroyObjectsNow, which the immediate variants call directly. Both run OnDisable, then
 * OnDestroy, end the life tokens and free the memory last. Callbacks can destroy further things in
 * nested passes, so pointers are paired with life tokens and checked again after callbacks.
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

using Internal::Invoke;
using Internal::WalkSubtree;

// ---------------------------------------------------------------------------------------------------
// Destruction

void SceneManager::Destroy(GameObject& object) {
    if (object.destroyRequested || object.destroying) {
        return;
    }
    // The whole subtree is marked so that children drop out of play too, yet a single request is
    // queued: destroying the top takes the rest along.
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
        // Swapping empties the queue first, so callbacks can add requests without disturbing this
        // loop; the outer loop picks those up.
        requests.swap(destroyQueue);
        std::vector<ObjectHandle> objects;
        for (const DestroyRequest& request : requests) {
            // The token is tested before the raw pointers are used. A target may already be gone,
            // for example a child queued separately and freed with its parent.
            if (request.token.expired()) {
                continue;
            }
            if (request.component != nullptr) {
                DestroyComponentNow(*request.component);
            } else {
                // Objects are gathered into one batch, so every OnDisable among them precedes the
                // first OnDestroy.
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
    // The batch number tells this pass's objects from those of an enclosing or nested pass, which
    // are marked destroying as well.
    const std::uint64_t batch = ++lastDestroyBatch;
    std::vector<ObjectHandle> objects;
    for (GameObject* root : roots) {
        if (root->destroying) {
            continue;  // an outer pass owns it
        }
        WalkSubtree(*root, [&objects, batch](GameObject& each) {
            // Skipping marked objects keeps each one in the list once, even when the roots include
            // both an object and its descendant, in either order.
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
        // A component already being destroyed by an enclosing call has had its OnDestroy started
        // and must not get a second one.
        if (handle.Alive() && !handle.component->destroying) {
            Component& component = *handle.component;
            component.destroying = true;
            component.destroyRequested = true;
            // A component that never woke gets no OnDestroy.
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
        // A top is an object whose parent is outside this batch. If P and its child C are both in
        // it, only P is a top, and C is freed through P's child list.
        if (parent == nullptr || parent->gameObject().destroyBatch != batch) {
            tops.push_back(&object);
        }
    }
    for (GameObject* top : tops) {
        // Walks the live tree instead of the earlier snapshot: components or children attached by
        // callbacks get no OnDestroy here, but they must still leave the passes and end their
        // tokens before being freed.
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
    // A set, because several tops often share one list, such as a scene's roots, and one partition
    // removes them all.
    std::unordered_set<std::vector<std::unique_ptr<GameObject>>*> lists;
    for (GameObject* top : tops) {
        Transform* parent = top->transformNode.parent;
        lists.insert(parent != nullptr ? &parent->children : &top->owningScene->roots);
    }
    for (auto* list : lists) {
        // Stable, so the surviving siblings keep their hierarchy order.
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
    // The token copy outlives the component, so it can still be checked after a callback has freed
    // it.
    const Handle handle{&component, component.LifeToken()};
    component.destroyRequested = true;
    if (component.onEnabled) {
        DisableNow(component);
    }
    // OnDisable may have destroyed this component or its whole object, in which case nothing is
    // left to do.
    if (!handle.Alive() || component.destroying) {
        return;
    }
    component.destroying = true;
    if (component.awake) {
        Invoke("OnDestroy", component, [&component] { component.OnDestroy(); });
    }
    // OnDestroy may likewise have taken the whole object down, and the component with it.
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
        // Taken out of the list before it is released, so its destructor does not run in the
        // middle of the erase.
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
        // Pointers are copied because DestroyObjectsNow changes scene.roots. The loop ends when a
        // scan finds no root except those already being destroyed.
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

}  // namespace Engine::Scene
