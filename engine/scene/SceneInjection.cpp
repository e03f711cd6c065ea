/*
 * Closes a batch of newly built objects: the outermost EndConstruction collects the components of
 * the surviving objects, injects them when a scene is given, then wakes them. Injection covers the
 * whole batch before the first wake, so no Awake runs here while its neighbours still wait for
 * injection. Components travel as handles with life tokens, because callbacks may destroy what
 * comes later in the list.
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
using Internal::ReportFailure;

// ---------------------------------------------------------------------------------------------------
// Construction and injection

void SceneManager::EndConstruction(Scene* injectWith) {
    // Builds nest: at depth 2 an inner end only lowers the count to 1 and leaves its objects in
    // the batch for the outer end.
    if (--constructionDepth > 0) {
        return;
    }
    // The swap empties the member first, so a build begun by an Awake below fills a fresh batch.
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
    // The flag is set before the call, so Awake is not repeated if it leads back here.
    if (!component.awake) {
        component.awake = true;
        Invoke("Awake", component, [&component] { component.Awake(); });
        // Awake may have destroyed its own object; the token is tested first because the
        // references are only valid while it lives.
        if (!handle.Alive() || !object.ActiveInHierarchy() || component.destroyRequested) {
            return;
        }
    }
    if (component.enabledFlag && !component.onEnabled) {
        EnableNow(component);
    }
}

}  // namespace Engine::Scene
