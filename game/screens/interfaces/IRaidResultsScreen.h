#pragma once
#include <string>

namespace Ui::Raid {

// How a raid ended, as the field's way out shows it; the results screen component implements it, and
// the way out finds it among the scene's components (inactive ones included). Main thread only.
class IRaidResultsScreen {
public:
    virtual ~IRaidResultsScreen() = default;
    // The raid session whose result the screen loads when it binds: set it before activating.
    virtual void SetSessionId(const std::string& id) = 0;
    // Activates the screen's object, which binds it one frame later.
    virtual void Activate() = 0;
};

}  // namespace Ui::Raid
