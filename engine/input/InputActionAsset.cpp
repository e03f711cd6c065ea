/*
 * Builds a tree of maps, actions and bindings from JSON and then passes enabling, masking,
 * disposal and evaluation down to its actions. FromJson parses the text, Build creates each map
 * with its actions, and BuildBindings resolves binding paths into the sources that InputAction
 * reads; a problem found on the way throws an InputAssetError that says where it is. The binding
 * mask and the device list are kept here: the mask is pushed to the actions when it changes, while
 * the device list is consulted at every read. The asset must be owned by a shared_ptr, because
 * enabling an action registers a weak pointer to it with the input system.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/core/Console.h"
#include "engine/input/InputErrors.h"
#include "engine/input/InputSystem.h"
#include "engine/input/internal/AssetData.h"
#include "engine/input/internal/ControlPath.h"
#include "engine/input/internal/NameLookup.h"
#include "engine/input/internal/ParamList.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace Engine::Input {
namespace {

using Internal::EqualNoCase;

// Being noreturn, it lets callers go on as if the check had passed, and lets Processors end in a
// catch block without a return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw InputAssetError("Invalid input action asset: " + where + ": " + what);
}

// Turns the parser's invalid_argument into an asset error that names the action or binding the
// text came from.
std::vector<InputProcessor> Processors(const std::string& text, const std::string& where) {
    try {
        return InputProcessor::ParseList(text);
    } catch (const std::invalid_argument& error) {
        Fail(where, error.what());
    }
}

// The index counts from 0 in the map's own binding list, so the fourth binding of a map "Player"
// reads: map "Player", binding 3, followed by its path.
std::string BindingWhere(const InputActionMap& map, std::size_t index, const InputBinding& binding) {
    return "map \"" + map.Name() + "\", binding " + std::to_string(index) + " (\"" + binding.path + "\")";
}

// The order is a contract with Source::parts: InputAction::ReadSource computes x as part 3 minus
// part 2 and y as part 0 minus part 1. Case is ignored, and an unknown name gives -1.
int PartIndex(std::string_view partName) {
    constexpr std::string_view PARTS[] = {"up", "down", "left", "right"};
    for (int i = 0; i < 4; ++i) {
        if (EqualNoCase(partName, PARTS[i])) {
            return i;
        }
    }
    return -1;
}

}  // namespace

std::shared_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view json) {
    const Internal::AssetData data = Internal::ReadAssetJson(json);
    // Owned from the start, so a throw from Build frees the half-built asset.
    std::shared_ptr<InputActionAsset> asset(new InputActionAsset());
    asset->Build(data);
    return asset;
}

InputActionAsset::~InputActionAsset() {
    // Handlers may belong to objects already gone: nothing is called from here.
    for (const auto& map : maps) {
        for (InputAction* action : map->Actions()) {
            action->DisposeQuietly();
        }
    }
}

void InputActionAsset::Build(const Internal::AssetData& data) {
    name = data.name;
    for (const Internal::MapData& mapData : data.maps) {
        const std::string where = "map \"" + mapData.name + "\"";
        if (mapData.name.empty()) {
            Fail(where, "a map needs a name");
        }
        // The new map is appended only at the end of the loop body, so this searches just the maps
        // before it.
        if (FindActionMap(mapData.name) != nullptr) {
            Fail(where, "two maps have this name");
        }
        // Stays local until its bindings are built; a failure before that frees it without the
        // asset ever listing it.
        auto map = std::unique_ptr<InputActionMap>(new InputActionMap(*this, mapData.name, mapData.id));
        for (const Internal::ActionData& actionData : mapData.actions) {
            const std::string actionWhere = "action \"" + mapData.name + "/" + actionData.name + "\"";
            if (actionData.name.empty()) {
                Fail(actionWhere, "an action needs a name");
            }
            if (map->FindAction(actionData.name) != nullptr) {
                Fail(actionWhere, "two actions of the map have this name");
            }
            InputActionType type = InputActionType::Value;
            // Type names must match exactly, including case.
            if (actionData.type == "Button") {
                type = InputActionType::Button;
            } else if (actionData.type != "Value") {
                Fail(actionWhere, "unsupported action type \"" + actionData.type + "\" (Value or Button)");
            }
            if (!actionData.interactions.empty()) {
                Fail(actionWhere, "interactions are not supported (\"" + actionData.interactions + "\")");
            }
            // The action keeps a pointer to its map. The map lives on the heap, so that pointer
            // still holds after the unique_ptr is moved into maps.
            map->actions.push_back(std::unique_ptr<InputAction>(new InputAction(
                *map, actionData.name, actionData.id, type, actionData.expectedControlType,
                actionData.initialStateCheck, Processors(actionData.processors, actionWhere))));
        }
        // Needs all actions of the map in place, since bindings find theirs by name.
        BuildBindings(*map, mapData.bindings);
        maps.push_back(std::move(map));
    }
    for (const InputControlScheme& scheme : data.controlSchemes) {
        const std::string where = "control scheme \"" + scheme.name + "\"";
        if (scheme.name.empty()) {
            Fail(where, "a control scheme needs a name");
        }
        // The lookup ignores case, so "Touch" and "touch" count as the same scheme.
        if (FindControlSchemeIndex(scheme.name) >= 0) {
            Fail(where, "two control schemes have this name");
        }
        for (const auto& requirement : scheme.deviceRequirements) {
            // Resolved only to reject a bad path while loading; the scheme itself is stored as it
            // was read.
            const auto resolved = Internal::ResolveDevicePath(requirement.controlPath);
            if (const auto* reason = std::get_if<std::string>(&resolved)) {
                Fail(where, *reason);
            }
        }
        controlSchemes.push_back(scheme);
    }
}

// Walks the bindings in order, since a composite is known only by position: its head comes first
// and the parts follow directly. A head and four parts at 0 to 4 followed by a plain binding at 5,
// all of one action, give two sources: one composite with four parts and one single control.
void InputActionAsset::BuildBindings(InputActionMap& map, const std::vector<InputBinding>& bindings) {
    // The composite the following parts belong to, while one is open.
    InputAction* compositeAction = nullptr;
    // Index into compositeAction's sources, meaningful only while compositeAction is set.
    int compositeSource = -1;
    // Kept apart from compositeAction because a composite without an action is open too: its parts
    // are still checked for order, name and processors, then skipped.
    bool compositeOpen = false;
    for (std::size_t index = 0; index < bindings.size(); ++index) {
        const InputBinding& binding = bindings[index];
        const std::string where = BindingWhere(map, index, binding);
        const int bindingIndex = static_cast<int>(index);
        if (!binding.interactions.empty()) {
            Fail(where, "interactions are not supported (\"" + binding.interactions + "\")");
        }
        auto processors = Processors(binding.processors, where);
        // Stored before any branch can continue, so a binding's position here equals bindingIndex.
        // InputAction looks bindings up by that number for Bindings and for the mask.
        map.bindings.push_back(binding);

        if (binding.isPartOfComposite) {
            if (binding.isComposite) {
                Fail(where, "a binding cannot be a composite and a part of one");
            }
            if (!compositeOpen) {
                Fail(where, "a composite part needs a composite binding before it");
            }
            const int part = PartIndex(binding.name);
            if (part < 0) {
                Fail(where,
                     "a 2D composite has the parts up, down, left and right, not \"" + binding.name + "\"");
            }
            if (!processors.empty()) {
                Fail(where, "processors belong on the composite, not on its parts");
            }
            if (compositeAction == nullptr) {
                continue;  // a composite of no action
            }
            // The map's copy takes the composite's action name, whatever the part itself gave.
            map.bindings.back().action = compositeAction->Name();
            compositeAction->bindingIndices.push_back(bindingIndex);
            // A part without a path is still listed among the action's bindings, but adds no
            // control to its direction.
            if (binding.path.empty()) {
                continue;
            }
            const auto resolved = Internal::ResolveControlPath(binding.path);
            if (const auto* reason = std::get_if<std::string>(&resolved)) {
                Fail(where, *reason);
            }
            const auto& path = std::get<Internal::ResolvedPath>(resolved);
            // Several bindings may name the same part, such as two keys for up; they collect in
            // one list and ReadSource takes the strongest.
            auto& source = compositeAction->sources[static_cast<std::size_t>(compositeSource)];
            source.parts[static_cast<std::size_t>(part)].push_back(
                {path.layout, path.control, bindingIndex, true});
            // The head has no layout of its own, so its parts supply the bits. Without them,
            // Evaluate would skip the action when a device of that layout changes.
            compositeAction->layoutMask |= 1u << static_cast<unsigned>(path.layout);
            continue;
        }

        // Any binding that is not a part closes the open composite, so a part after a plain
        // binding is an error.
        compositeOpen = false;
        compositeAction = nullptr;
        InputAction* action = nullptr;
        if (!binding.action.empty()) {
            action = map.FindAction(binding.action);
            if (action == nullptr) {
                Fail(where, "map has no action \"" + binding.action + "\"");
            }
            // Covers composite heads and unbound bindings as well, which keeps
            // InputAction::Bindings complete.
            action->bindingIndices.push_back(bindingIndex);
        }
        if (binding.isComposite) {
            Internal::NameWithParams composite;
            try {
                composite = Internal::ParseNameWithParams(binding.path);
            } catch (const std::invalid_argument& error) {
                Fail(where, error.what());
            }
            if (!EqualNoCase(composite.name, "2DVector")) {
                Fail(where, "unsupported composite \"" + composite.name + "\" (2DVector)");
            }
            InputAction::Source source;
            source.composite = true;
            source.bindingIndex = bindingIndex;
            source.processors = std::move(processors);
            for (const auto& [key, value] : composite.params) {
                if (key != "mode" || (value != "0" && value != "1" && value != "2")) {
                    Fail(where, "a 2D composite takes mode=0, 1 or 2, not \"" + key + "=" + value + "\"");
                }
                // The check above leaves only a single digit, so '2' - '0' gives mode 2. Without
                // the parameter, the mode stays at 0.
                source.mode = value[0] - '0';
            }
            compositeOpen = true;
            if (action != nullptr) {
                compositeAction = action;
                compositeSource = static_cast<int>(action->sources.size());
                action->sources.push_back(std::move(source));
            }
            continue;
        }
        if (binding.path.empty()) {
            continue;  // an unbound binding
        }
        const auto resolved = Internal::ResolveControlPath(binding.path);
        if (const auto* reason = std::get_if<std::string>(&resolved)) {
            Fail(where, *reason);
        }
        // The path has been resolved by now, so a bad one fails the load even on a binding without
        // an action.
        if (action == nullptr) {
            continue;
        }
        const auto& path = std::get<Internal::ResolvedPath>(resolved);
        InputAction::Source source;
        source.bindingIndex = bindingIndex;
        // The control carries its own binding index because RefreshBindingMask tests controls, not
        // sources, against the mask.
        source.control = {path.layout, path.control, bindingIndex, true};
        source.processors = std::move(processors);
        action->sources.push_back(std::move(source));
        action->layoutMask |= 1u << static_cast<unsigned>(path.layout);
    }
}

std::vector<InputActionMap*> InputActionAsset::ActionMaps() const {
    std::vector<InputActionMap*> result;
    for (const auto& map : maps) {
        result.push_back(map.get());
    }
    return result;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    if (InputActionMap* found = Internal::FindByNameOrId(maps, nameOrId)) {
        return found;
    }
    if (throwIfNotFound) {
        throw InputNotFoundError("Cannot find action map \"" + std::string(nameOrId) + "\" in asset \"" +
                                 name + "\"");
    }
    return nullptr;
}

// Splits at the first slash: "Player/Jump" looks for Jump in the map Player only. Without a slash
// the maps are searched in order and the first match wins, so an action name used in two maps
// needs the map in front.
InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    InputAction* found = nullptr;
    if (const auto slash = nameOrId.find('/'); slash != std::string_view::npos) {
        if (const InputActionMap* map = FindActionMap(nameOrId.substr(0, slash))) {
            found = map->FindAction(nameOrId.substr(slash + 1));
        }
    } else {
        for (const auto& map : maps) {
            if ((found = map->FindAction(nameOrId)) != nullptr) {
                break;
            }
        }
    }
    if (found == nullptr && throwIfNotFound) {
        throw InputNotFoundError("Cannot find action \"" + std::string(nameOrId) + "\" in asset \"" + name +
                                 "\"");
    }
    return found;
}

// Compares identity, so an equal action from another asset loaded from the same JSON is not
// contained.
bool InputActionAsset::Contains(const InputAction& action) const {
    return &action.ActionMap().Asset() == this;
}

std::vector<InputAction*> InputActionAsset::Actions() const {
    std::vector<InputAction*> result;
    for (const auto& map : maps) {
        for (InputAction* action : map->Actions()) {
            result.push_back(action);
        }
    }
    return result;
}

std::vector<InputBinding> InputActionAsset::Bindings() const {
    std::vector<InputBinding> result;
    for (const auto& map : maps) {
        result.insert(result.end(), map->Bindings().begin(), map->Bindings().end());
    }
    return result;
}

// Returns the first match in map and action order. The index counts within that action's own
// Bindings(), not within the map, and bindings that belong to no action are not searched. Without
// a match, action is set to null and the result is -1.
int InputActionAsset::FindBinding(const InputBinding& mask, InputAction*& action) const {
    for (InputAction* candidate : Actions()) {
        const std::vector<InputBinding> bindings = candidate->Bindings();
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            if (bindings[i].Matches(mask)) {
                action = candidate;
                return static_cast<int>(i);
            }
        }
    }
    action = nullptr;
    return -1;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view schemeName) const {
    for (std::size_t i = 0; i < controlSchemes.size(); ++i) {
        if (EqualNoCase(controlSchemes[i].name, schemeName)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void InputActionAsset::SetBindingMask(std::optional<InputBinding> mask) {
    // Stored first, because RefreshBindingMask reads the mask back from the asset. An empty
    // optional lets all bindings pass again.
    bindingMask = std::move(mask);
    for (InputAction* action : Actions()) {
        action->RefreshBindingMask();
    }
    // Actions in progress on a binding the mask now hides are cancelled by the next update.
}

// No value means no restriction. Ids that no longer find a device are left out, so the list can be
// shorter than the one set, or even empty, which still differs from no restriction.
std::optional<std::vector<InputDevice*>> InputActionAsset::Devices() const {
    if (!deviceIds) {
        return std::nullopt;
    }
    std::vector<InputDevice*> result;
    for (const int id : *deviceIds) {
        if (InputDevice* device = InputSystem::FindDevice(id)) {
            result.push_back(device);
        }
    }
    return result;
}

// Keeps ids instead of pointers, so nothing dangles when a device goes away. Null entries are
// dropped, and a list left empty allows no device at all.
void InputActionAsset::SetDevices(std::optional<std::vector<InputDevice*>> list) {
    if (!list) {
        deviceIds.reset();
        return;
    }
    std::vector<int> ids;
    for (const InputDevice* device : *list) {
        if (device != nullptr) {
            ids.push_back(device->Id());
        }
    }
    deviceIds = std::move(ids);
}

// InputAction::ReadControl asks this at each read, so a new device list takes effect at the next
// evaluation without a refresh.
bool InputActionAsset::AllowsDevice(int deviceId) const {
    return !deviceIds || std::find(deviceIds->begin(), deviceIds->end(), deviceId) != deviceIds->end();
}

void InputActionAsset::Enable() {
    // Checked here as well as in InputAction::Enable, so a disposed asset gives one warning
    // instead of one per action.
    if (disposed) {
        Console::Warning("Input: disposed asset \"" + name + "\" cannot be enabled");
        return;
    }
    for (const auto& map : maps) {
        map->Enable();
    }
}

void InputActionAsset::Disable() {
    for (const auto& map : maps) {
        map->Disable();
    }
}

// One enabled map is enough; an asset without maps is never enabled.
bool InputActionAsset::Enabled() const {
    return std::any_of(maps.begin(), maps.end(), [](const auto& map) { return map->Enabled(); });
}

void InputActionAsset::Dispose() {
    if (disposed) {
        return;
    }
    // Set first, so InputAction::Enable refuses from here on. Maps and actions stay allocated
    // until the destructor, which keeps pointers to them valid.
    disposed = true;
    for (InputAction* action : Actions()) {
        action->DisposeQuietly();
    }
}

// Reached on each InputAction::Enable. The weak pointer does not keep the asset alive.
void InputActionAsset::RegisterWithSystem() {
    InputSystem::RegisterAsset(weak_from_this());
}

// Visits disabled actions too; InputAction::Evaluate returns at once for those and for actions
// with no binding of the changed layout.
void InputActionAsset::Evaluate(std::optional<DeviceLayout> changed) {
    for (const auto& map : maps) {
        for (const auto& action : map->actions) {
            action->Evaluate(changed);
        }
    }
}

}  // namespace Engine::Input
