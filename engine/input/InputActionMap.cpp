/*
 * Looks up and switches the actions of one map as a group. The map keeps no enabled flag of its
 * own: the state lives in the actions, so Enabled can be true while only some of them are on.
 */
#include "engine/input/InputActionMap.h"

#include "engine/core/Console.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputErrors.h"
#include "engine/input/internal/NameLookup.h"

#include <algorithm>

namespace Engine::Input {

// The pointers are borrowed: the map's unique_ptrs keep ownership, so callers must not delete
// them.
std::vector<InputAction*> InputActionMap::Actions() const {
    std::vector<InputAction*> result;
    result.reserve(actions.size());
    for (const auto& action : actions) {
        result.push_back(action.get());
    }
    return result;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    if (InputAction* found = Internal::FindByNameOrId(actions, nameOrId)) {
        return found;
    }
    if (throwIfNotFound) {
        throw InputNotFoundError("Cannot find action \"" + std::string(nameOrId) + "\" in map \"" + name +
                                 "\"");
    }
    return nullptr;
}

void InputActionMap::Enable() {
    // Checked once before the loop, so a disposed asset gives one warning here and no action is
    // touched.
    if (asset->IsDisposed()) {
        Console::Warning("Input: map \"" + name + "\" of a disposed asset cannot be enabled");
        return;
    }
    for (const auto& action : actions) {
        action->Enable();
    }
}

void InputActionMap::Disable() {
    for (const auto& action : actions) {
        action->Disable();
    }
}

bool InputActionMap::Enabled() const {
    return std::any_of(actions.begin(), actions.end(), [](const auto& action) { return action->Enabled(); });
}

}  // namespace Engine::Input
