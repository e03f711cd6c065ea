#pragma once
#include "game/core/Endpoints/EndpointSettings.h"

#include <string>

namespace Configs {

// The metaserver REST service. Every metaserver, theme and update request is built on BaseUrl.
class MetaserverConfig final {
public:
    static const std::string& Host() { return EndpointSettings::Current().metaserverHost; }
    static const std::string& Scheme() { return EndpointSettings::Current().metaserverScheme; }
    static std::string BaseUrl() { return Scheme() + "://" + Host() + "/api/v1"; }
};

}  // namespace Configs
