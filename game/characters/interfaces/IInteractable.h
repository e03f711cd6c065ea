#pragma once
#include <string>
#include <string_view>

namespace Interfaces {

// A thing the local player uses with the Use action while standing in its trigger area. The only
// action name used is "Use". Main thread only.
class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual void Interact(std::string_view action) = 0;
    virtual bool CanInteract(std::string_view action) const = 0;
    virtual std::string GetActionDescription(std::string_view action) const = 0;
};

}  // namespace Interfaces
