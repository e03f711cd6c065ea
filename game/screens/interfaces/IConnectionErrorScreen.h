#pragma once

namespace Ui::Status {

// The game-server failure notice as the main menu's start-up sequence shows it; the notice's screen
// component implements it, and the sequence finds it among the scene's components (inactive ones
// included).
class IConnectionErrorScreen {
public:
    virtual ~IConnectionErrorScreen() = default;
    // Activates the notice's object, which rebuilds and binds it.
    virtual void Show() = 0;
};

}  // namespace Ui::Status
