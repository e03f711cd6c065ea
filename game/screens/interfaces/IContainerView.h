#pragma once
#include <string>

namespace Ui::Raid {

// The in-raid view of one loot container, as the map's loot crates open it; the container view's
// screen component implements it, and the map binding finds it among the scene's components
// (inactive ones included). Main thread only.
class IContainerView {
public:
    virtual ~IContainerView() = default;
    // Asks the server for the container's contents; nothing outside a match.
    virtual void OpenContainer(const std::string& containerId) = 0;
};

}  // namespace Ui::Raid
