#pragma once
#include "engine/input/InputAction.h"
#include "engine/input/InputBinding.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Input {

class InputActionAsset;

// A named group of actions with their bindings, enabled and disabled together. Owned by its asset.
class InputActionMap final {
public:
    const std::string& Name() const { return name; }
    const std::string& Id() const { return id; }
    InputActionAsset& Asset() const { return *asset; }

    // The actions in asset order.
    std::vector<InputAction*> Actions() const;
    // By name (any case) or id. Null when missing, or InputNotFoundError when throwIfNotFound.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    const std::vector<InputBinding>& Bindings() const { return bindings; }

    void Enable();
    void Disable();
    // Whether any action of the map is enabled.
    bool Enabled() const;

private:
    friend class InputActionAsset;
    InputActionMap(InputActionAsset& owner, std::string mapName, std::string mapId)
        : asset(&owner), name(std::move(mapName)), id(std::move(mapId)) {}

    InputActionAsset* asset;
    std::string name;
    std::string id;
    std::vector<std::unique_ptr<InputAction>> actions;
    std::vector<InputBinding> bindings;
};

}  // namespace Engine::Input
