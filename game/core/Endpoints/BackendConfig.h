#pragma once
#include "game/core/Endpoints/EndpointSettings.h"

#include <string>

namespace Configs {

// The game server as the backend-address display shows it, and the scheme the game-server client is
// created with.
class BackendConfig final {
public:
    static const std::string& Host() { return EndpointSettings::Current().backendHost; }
    static const std::string& Protocol() { return EndpointSettings::Current().backendProtocol; }
};

}  // namespace Configs
