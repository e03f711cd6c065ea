/*
 * Opens a gate and tells those waiting on it: MarkReady raises the flag and then runs the handler
 * list, and WaitUntilReadyAsync turns one such handler into a task. While the gate is open a
 * further MarkReady does nothing, so Reset has to come before the handlers can run again.
 */
#include "game/maps/Services/MapReadyGate.h"

#include "engine/async/CompletionSource.h"

namespace Services {

MapReadyGate::HandlerId MapReadyGate::AddOnReady(ReadyHandler handler) {
    const HandlerId id = nextId.fetch_add(1);
    std::shared_ptr<const List> current = handlers.load();
    while (true) {
        auto replaced = std::make_shared<List>(*current);
        replaced->push_back({id, handler});
        // A failed exchange puts the newer list into current, and the next round copies that one;
        // the handler is copied, not moved, because another round may need it.
        if (handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(replaced)))) {
            return id;
        }
    }
}

void MapReadyGate::RemoveOnReady(HandlerId id) {
    std::shared_ptr<const List> current = handlers.load();
    while (true) {
        auto replaced = std::make_shared<List>();
        for (const Entry& entry : *current) {
            if (entry.id != id) {
                replaced->push_back(entry);
            }
        }
        // Equal sizes mean the id was not in the list, so there is nothing to store.
        if (replaced->size() == current->size() ||
            handlers.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(replaced)))) {
            return;
        }
    }
}

void MapReadyGate::Reset() {
    handlers.store(std::make_shared<const List>());
    ready.store(false);
}

void MapReadyGate::MarkReady() {
    if (ready.load()) {
        return;
    }
    ready.store(true);
    // The snapshot keeps this list alive while handlers remove themselves; a handler added during
    // the run is not called by it.
    const std::shared_ptr<const List> snapshot = handlers.load();
    for (const Entry& entry : *snapshot) {
        if (entry.handler) {
            entry.handler();
        }
    }
}

Engine::Async::Task<void> MapReadyGate::WaitUntilReadyAsync() {
    if (ready.load()) {
        return Engine::Async::Task<void>::Completed();
    }
    Engine::Async::CompletionSource<void> source;
    // The id is known only once AddOnReady returns, so the handler reads it through a shared
    // pointer to remove itself when it runs.
    auto id = std::make_shared<HandlerId>(0);
    *id = AddOnReady([this, source, id] {
        RemoveOnReady(*id);
        source.SetResult();
    });
    return source.GetTask();
}

}  // namespace Services
