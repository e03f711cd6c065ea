#pragma once

namespace Ui::Hub {

// The hub as the main menu's start-up sequence drives it; the hub's screen component implements it,
// and the sequence finds it among the scene's components (inactive ones included).
class IHubScreen {
public:
    virtual ~IHubScreen() = default;
    // Activates the hub's object, which rebuilds and fills it.
    virtual void Show() = 0;
    // Deactivates the hub's object.
    virtual void Hide() = 0;
};

}  // namespace Ui::Hub
