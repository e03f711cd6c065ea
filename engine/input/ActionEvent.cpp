/*
 * Keeps an ordered list of handlers that may change while it is being called. Entries are shared
 * between the list and the snapshot Invoke walks, so a removal marks the entry as well as erasing
 * it.
 */
#include "engine/input/ActionEvent.h"

#include <algorithm>
#include <utility>

namespace Engine::Input {

ActionEvent::HandlerId ActionEvent::Add(Handler handler) {
    // An empty handler still uses up an id, but Remove returns false for it.
    const HandlerId id = nextId++;
    if (handler) {
        entries.push_back(std::make_shared<Entry>(Entry{id, std::move(handler)}));
    }
    return id;
}

bool ActionEvent::Remove(HandlerId id) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [id](const auto& entry) { return entry->id == id; });
    if (found == entries.end()) {
        return false;
    }
    (*found)->removed = true;
    entries.erase(found);
    return true;
}

void ActionEvent::Clear() {
    for (auto& entry : entries) {
        entry->removed = true;
    }
    entries.clear();
}

void ActionEvent::Invoke(const CallbackContext& context) {
    // The snapshot keeps each handler alive through its own call even if it removes itself.
    const std::vector<std::shared_ptr<Entry>> snapshot = entries;
    for (const auto& entry : snapshot) {
        // If handler 1 removes handler 2, the snapshot still holds 2, and this flag skips it.
        if (!entry->removed) {
            entry->handler(context);
        }
    }
}

}  // namespace Engine::Input
