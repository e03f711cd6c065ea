#pragma once
#include "game/core/Services/IBinaryProtocolLayout.h"

namespace Network::Binary {

// Hands the configuration's layout to the binary codec.
class BinaryProtocolLayout final : public Services::IBinaryProtocolLayout {
public:
    void Initialize(const Configs::BinaryProtocolSpec& spec) override;
};

}  // namespace Network::Binary
