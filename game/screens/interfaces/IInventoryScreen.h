#pragma once

namespace Ui::Inventory {

// The shelter's character overlay as the shelter's boot drives it; the overlay's screen component
// implements it, and the boot finds it among the scene's components (inactive ones included). Main
// thread only.
class IInventoryScreen {
public:
    virtual ~IInventoryScreen() = default;
    // Shows the overlay when hidden, hides it when shown.
    virtual void Toggle() = 0;
    // Deactivates the overlay's object.
    virtual void Deactivate() = 0;
};

}  // namespace Ui::Inventory
