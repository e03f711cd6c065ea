#pragma once
#include "engine/input/InputAction.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputControlScheme.h"
#include "engine/input/InputDevice.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

namespace Internal {
struct AssetData;
}

// A set of action maps and control schemes read from a JSON action asset:
//   {"version": 1, "name": "...", "maps": [{"name", "id", "actions": [...], "bindings": [...]}],
//    "controlSchemes": [{"name", "bindingGroup", "devices": [{"devicePath", "isOptional", "isOR"}]}]}
// Each reader gets its own copy: two assets read from the same text share nothing but the devices.
// Always held by shared_ptr (the input system keeps a weak reference while actions are enabled).
// Main thread only.
class InputActionAsset final : public std::enable_shared_from_this<InputActionAsset> {
public:
    // Throws InputAssetError naming the first problem found; nothing is enabled.
    static std::shared_ptr<InputActionAsset> FromJson(std::string_view json);

    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& Name() const { return name; }

    std::vector<InputActionMap*> ActionMaps() const;
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // By "Map/Action", or by the name or id of an action of any map (the first in asset order).
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    bool Contains(const InputAction& action) const;
    // Every action of every map, in asset order.
    std::vector<InputAction*> Actions() const;
    // Every binding of every map, in asset order.
    std::vector<InputBinding> Bindings() const;
    // The first binding of any action that passes the mask: its index among that action's bindings,
    // with the action; -1 and null when none does.
    int FindBinding(const InputBinding& mask, InputAction*& action) const;

    const std::vector<InputControlScheme>& ControlSchemes() const { return controlSchemes; }
    // Index by name (any case), or -1.
    int FindControlSchemeIndex(std::string_view schemeName) const;

    // Only bindings that pass the mask are read (none: all). A control scheme is selected with
    // SetBindingMask(InputBinding::MaskByGroup(scheme.bindingGroup)).
    const std::optional<InputBinding>& BindingMask() const { return bindingMask; }
    void SetBindingMask(std::optional<InputBinding> mask);
    // Only these devices are read (none: every device). Removed devices drop out of the list.
    std::optional<std::vector<InputDevice*>> Devices() const;
    void SetDevices(std::optional<std::vector<InputDevice*>> list);
    bool AllowsDevice(int deviceId) const;

    void Enable();
    void Disable();
    bool Enabled() const;

    // Disables every action without calling any handler (the handlers are dropped first), and for good:
    // a disposed asset cannot be enabled again. Its maps and actions stay readable until it is destroyed.
    void Dispose();
    bool IsDisposed() const { return disposed; }

    // Called by actions when enabled, and by the input system after every state change.
    void RegisterWithSystem();
    void Evaluate(std::optional<DeviceLayout> changed);

private:
    InputActionAsset() = default;
    void Build(const Internal::AssetData& data);
    void BuildBindings(InputActionMap& map, const std::vector<InputBinding>& bindings);

    std::string name;
    std::vector<std::unique_ptr<InputActionMap>> maps;
    std::vector<InputControlScheme> controlSchemes;
    std::optional<InputBinding> bindingMask;
    std::optional<std::vector<int>> deviceIds;
    bool disposed = false;
};

}  // namespace Engine::Input
