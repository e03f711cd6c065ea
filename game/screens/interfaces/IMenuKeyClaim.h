#pragma once

namespace Ui {

// A component of the loaded scene that takes the menu key for itself while it is busy (a mode the key
// ends): the pause menu leaves that press alone. Asked when the menu action fires, which is before the
// frame's updates, so the claimant still reports the state the press found. Main thread only.
class IMenuKeyClaim {
public:
    virtual ~IMenuKeyClaim() = default;
    virtual bool ClaimsMenuKey() const = 0;

protected:
    IMenuKeyClaim() = default;
    IMenuKeyClaim(const IMenuKeyClaim&) = default;
    IMenuKeyClaim& operator=(const IMenuKeyClaim&) = default;
};

}  // namespace Ui
