/*
 * Turns changes of active flags, enabled flags and parents into OnEnable and OnDisable calls, and
 * keeps the lists that the frame passes run over. SetActive and Reparent lead to
 * RefreshActivation, which updates the cached flags of a subtree before any callback runs, then
 * wakes or disables the components found there. EnableNow and DisableNow put a component on a list
 * or take it off. A removal leaves a null hole, since each component remembers its index, and
 * CompactUpdateList closes the holes once no pass is running.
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

namespace {

// Drops the holes of a pass list.
void Compact(std::vector<Component*>& list, std::size_t& holes) {
    // Packs in place and keeps the order: the write index never overtakes the read position, so
    // {A, null, B} becomes {A, B}. The slots stored in the moved components are stale until the
    // caller renumbers them.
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

void SceneManager::SetActive(GameObject& object, bool value) {
    if (object.activeSelf == value) {
        return;
    }
    object.activeSelf = value;
    RefreshActivation(object);
}

void SceneManager::RefreshActivation(GameObject& object) {
    const Transform* parent = object.transformNode.parent;
    // Reads the parent's cached flag instead of climbing to the root, which relies on every
    // ancestor's flag being up to date already.
    const bool parentActive = parent == nullptr || parent->gameObject().activeInHierarchy;
    const bool nowActive = parentActive && object.activeSelf;
    if (nowActive == object.activeInHierarchy) {
        return;
    }
    // Recompute the cached flags of the subtree first, so that every callback below sees the final
    // state. Every object whose flag changes changes the same way.
    std::vector<Handle> changed;
    // The lambda receives itself as an argument because it has no name to recurse by. It stops at
    // an object whose flag keeps its value: a child switched off itself stays inactive whatever
    // happens above, and so does its subtree.
    const auto update = [&changed](auto& self, GameObject& node, bool above) -> void {
        const bool now = above && node.activeSelf;
        if (now == node.activeInHierarchy) {
            return;  // nothing below changes either
        }
        node.activeInHierarchy = now;
        for (const auto& component : node.components) {
            // The life token goes with the pointer because a callback run for an earlier component
            // may destroy this one before its turn.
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

// enabledFlag records what was asked for, onEnabled whether the component is currently in the
// enabled state. OnDisable therefore runs only for a component that had been enabled, not for one
// switched off while its object was inactive.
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

// Moves ownership of the object between child or root lists, then updates its parent, scene,
// pending destruction and, on request, its world placement. Activation comes last, so callbacks
// see the finished move.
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
    // Read before the move, because world values are derived through the old parent chain.
    const Vector3 worldPosition = node.Position();
    const float worldRotation = node.Rotation();
    const Vector3 worldScale = node.LossyScale();

    auto& from = node.parent != nullptr ? node.parent->children : object.owningScene->roots;
    auto found = std::find_if(
        from.begin(), from.end(),
        [&object](const std::unique_ptr<GameObject>& candidate) { return candidate.get() == &object; });
    assert(found != from.end() && "an object is always in its owner's list");
    // Ownership is taken out before the erase; erasing the entry while it still held the pointer
    // would delete the object and its subtree.
    std::unique_ptr<GameObject> moved = std::move(*found);
    from.erase(found);

    // An object detached to the root level stays in its current scene; under a new parent the
    // whole subtree takes over that parent's scene.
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
    // Under a parent already waiting for destruction, the subtree will go with it, so it is marked
    // out of play now as Destroy would have done.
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
        // Local scale is world scale divided by the new parent's, per axis: 6 under a parent of 2
        // becomes 3. A parent axis of zero gives 0 instead of a division by zero.
        node.SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                            divide(worldScale.z, parentScale.z)});
    }

    RefreshActivation(object);
}

void SceneManager::EnableNow(Component& component) {
    component.onEnabled = true;
    // The choice of list is stored, so removal later looks in the list the slot belongs to without
    // asking ExecutionOrder again.
    component.early = component.ExecutionOrder() < 0;
    std::vector<Component*>& list = component.early ? earlyList : updateList;
    component.updateSlot = list.size();
    list.push_back(&component);
    earlyUnsorted = earlyUnsorted || component.early;
    // The start queue takes a component once: being disabled and enabled again before it has
    // started leaves its existing entry in place.
    if (!component.started && component.startSlot == Component::NO_SLOT) {
        component.startSlot = startQueue.size();
        startQueue.push_back(&component);
    }
    // The lists are filled before the callback, so an OnEnable that disables or destroys its own
    // component finds slots to clear.
    Invoke("OnEnable", component, [&component] { component.OnEnable(); });
}

void SceneManager::DisableNow(Component& component) {
    component.onEnabled = false;
    TakeOffUpdateList(component);
    // Nothing after this call touches the component, since its OnDisable may have destroyed it.
    Invoke("OnDisable", component, [&component] { component.OnDisable(); });
    CompactUpdateList();
}

// Takes a component out of every pass without a callback (its callbacks have run already).
void SceneManager::Unlink(Component& component) {
    TakeOffUpdateList(component);
    // DisableNow leaves the start queue entry alone, but here the component is about to be freed,
    // and a remaining entry would dangle.
    if (component.startSlot != Component::NO_SLOT) {
        startQueue[component.startSlot] = nullptr;
        component.startSlot = Component::NO_SLOT;
    }
    component.onEnabled = false;
}

// Writes null instead of erasing, so the slots of all other components stay valid and a pass
// walking the list by index is not shifted. Calling it again does nothing, because the slot is
// cleared.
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

void SceneManager::CompactUpdateList() {
    // A running pass relies on stable positions; holes and unsorted entries wait for a later call
    // made outside the passes.
    if (passDepth > 0) {
        return;
    }
    const auto Renumber = [](std::vector<Component*>& list) {
        for (std::size_t index = 0; index < list.size(); ++index) {
            // Dereferences every entry, so the list must be free of holes by now.
            list[index]->updateSlot = index;
        }
    };
    // Compacting waits until at least a quarter of the list is holes, which spreads its cost over
    // many removals: with 16 entries, 3 holes stay (12 < 16) and 4 trigger it.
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

}  // namespace Engine::Scene
