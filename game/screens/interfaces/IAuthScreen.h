#pragma once
#include <functional>

namespace Ui::Auth {

// The sign-in screen as the main menu's start-up sequence drives it; the screen's component implements
// it, and the sequence finds it among the scene's components (inactive ones included).
class IAuthScreen {
public:
    virtual ~IAuthScreen() = default;
    // Activates the screen's object, which rebuilds and binds it.
    virtual void Show() = 0;
    // handler runs once per successful sign-in, registration or guest entry, after the screen's object
    // has been deactivated; it stays subscribed for the screen's life.
    virtual void SubscribeAuthSuccess(std::function<void()> handler) = 0;
};

}  // namespace Ui::Auth
