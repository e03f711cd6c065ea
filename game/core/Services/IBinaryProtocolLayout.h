#pragma once
#include "game/core/Configs/BinaryProtocolSpec.h"

namespace Services {

// Takes the layout of the binary match messages each time an application configuration with a
// "binaryProtocol" section is loaded. Main thread only.
class IBinaryProtocolLayout {
public:
    virtual ~IBinaryProtocolLayout() = default;

    virtual void Initialize(const Configs::BinaryProtocolSpec& spec) = 0;
};

}  // namespace Services
