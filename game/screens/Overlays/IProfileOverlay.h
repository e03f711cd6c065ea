#pragma once

namespace Ui {

// The profile overlay as the hub's menu opens it; the overlay's screen component implements it, and
// the hub finds it among the scene's components (inactive ones included).
class IProfileOverlay {
public:
    virtual ~IProfileOverlay() = default;
    // Activates the overlay's object, which rebuilds and fills it.
    virtual void Show() = 0;
};

}  // namespace Ui
