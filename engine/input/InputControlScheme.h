#pragma once
#include <string>
#include <vector>

namespace Engine::Input {

// A control scheme of an action asset: the binding group its bindings carry and the devices it needs.
struct InputControlScheme {
    struct DeviceRequirement {
        std::string controlPath;  // "<Keyboard>"
        bool isOptional = false;
        bool isOR = false;  // an alternative to the requirement before it
    };

    std::string name;
    std::string bindingGroup;
    std::vector<DeviceRequirement> deviceRequirements;
};

}  // namespace Engine::Input
