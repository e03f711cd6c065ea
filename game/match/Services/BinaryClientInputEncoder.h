#pragma once
#include "game/match/interfaces/IClientInputEncoder.h"

namespace Network::Binary {

// Writes CLIENT_INPUT through the binary codec.
class BinaryClientInputEncoder final : public IClientInputEncoder {
public:
    std::optional<std::vector<std::uint8_t>> SerializeClientInput(
        const Data::ClientInputData& input) const override;
};

}  // namespace Network::Binary
