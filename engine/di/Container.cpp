/*
 * Creates, caches and disposes the instances behind the typed templates of Container, keyed by
 * type_index. A lookup goes from a container to its parents, and the container that owns the
 * binding creates and keeps the instance. Creation order is recorded so that Dispose can undo it
 * backwards.
 */
#include "engine/di/Container.h"

#include <algorithm>

namespace Engine::Di {

std::shared_ptr<void> Container::ResolveErased(std::type_index contract, const char* name) {
    auto found = bindings.find(contract);
    if (found == bindings.end()) {
        if (parent != nullptr) {
            // The parent runs its factory with itself as the container, so its instances never
            // receive a child's bindings.
            return parent->ResolveErased(contract, name);
        }
        throw ResolveError(std::string("no binding for ") + name);
    }
    if (found->second.instance) {
        return found->second.instance;
    }
    // Still set while the factory injects fields, so a cycle through Inject is caught too.
    if (found->second.creating) {
        throw ResolveError(std::string("dependency cycle through ") + name);
    }
    found->second.creating = true;
    std::shared_ptr<void> created;
    try {
        created = found->second.factory(*this);
    } catch (...) {
        // Cleared so that a later request tries again instead of reporting a cycle.
        bindings[contract].creating = false;
        throw;
    }
    // The factory may have created other bindings meanwhile; look the entry up again.
    Binding& binding = bindings[contract];
    binding.creating = false;
    binding.instance = created;
    creationOrder.push_back(contract);
    return created;
}

bool Container::HasBindingErased(std::type_index contract) const {
    if (bindings.contains(contract)) {
        return true;
    }
    return parent != nullptr && parent->HasBindingErased(contract);
}

bool Container::IsCreatedErased(std::type_index contract) const {
    auto found = bindings.find(contract);
    if (found != bindings.end()) {
        // A local binding not yet created hides an instance the parent may have.
        return found->second.instance != nullptr;
    }
    return parent != nullptr && parent->IsCreatedErased(contract);
}

void Container::Dispose() {
    std::vector<std::function<void()>> toDispose;
    // Dependencies register their disposers first, so going backwards disposes a dependent before
    // what it uses.
    toDispose.swap(disposers);
    for (auto disposer = toDispose.rbegin(); disposer != toDispose.rend(); ++disposer) {
        (*disposer)();
    }
    // Instances given to BindInstance are not in this list and stay bound.
    for (auto contract = creationOrder.rbegin(); contract != creationOrder.rend(); ++contract) {
        auto found = bindings.find(*contract);
        if (found != bindings.end()) {
            found->second.instance.reset();
        }
    }
    creationOrder.clear();
}

namespace {
Container* projectContainer = nullptr;
}

Container* ProjectContext::Get() {
    return projectContainer;
}
// Stores a plain pointer without taking ownership.
void ProjectContext::Set(Container* container) {
    projectContainer = container;
}

}  // namespace Engine::Di
