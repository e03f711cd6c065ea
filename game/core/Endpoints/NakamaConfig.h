#pragma once
#include "game/core/Endpoints/EndpointSettings.h"

#include <cstdint>
#include <string>

namespace Configs {

// The game server's address and the client key it expects. The key is a setting, never logged.
class NakamaConfig final {
public:
    static const std::string& ApiHost() { return EndpointSettings::Current().nakamaApiHost; }
    static std::int32_t Port() { return EndpointSettings::Current().nakamaPort; }
    static const std::string& Key() { return EndpointSettings::Current().nakamaKey; }
};

}  // namespace Configs
