/*
 * Drives the component callbacks over two lists: components of negative execution order first,
 * then the rest in enable order. ForEachEnabled is the shared loop and holds passDepth up so that
 * slots stay in place while callbacks enable, disable or destroy components. RunStart empties its
 * own queue and sets the started flag that the three update passes require. Pause and quit
 * messages do without that flag and also reach components still waiting for Start.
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

template <typename Call>
void SceneManager::ForEachEnabled(bool startedOnly, Call call) {
    CompactUpdateList();  // sorts the components of negative order that joined since the last pass
    ++passDepth;
    // Components enabled during the pass wait for the next one.
    const std::size_t earlyCount = earlyList.size();
    // The counts are fixed and the lists indexed, because a callback may append and reallocate
    // them. With 5 entries at the start, a sixth added during the pass is not visited.
    const std::size_t count = updateList.size();
    const auto visit = [&](Component* component) {
        // A null entry is the hole of a disabled component. Objects awaiting destruction are
        // skipped although still listed.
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
        // The entry is nulled, not erased, so later indexes hold, and startSlot is cleared because
        // the component has left the queue.
        startQueue[index] = nullptr;
        component->startSlot = Component::NO_SLOT;
        if (component->started || !component->onEnabled || component->destroyRequested ||
            component->owner->destroyRequested) {
            continue;  // a disabled component queues again when enabled
        }
        // Set before the call: a component that disables and enables itself within Start may queue
        // again, but the test above then skips it.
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

}  // namespace Engine::Scene
