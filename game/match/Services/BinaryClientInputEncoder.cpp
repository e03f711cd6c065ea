/*
 * Forwards client input to a static codec call, so users of IClientInputEncoder need not depend on
 * BinaryProtocol.
 */
#include "game/match/Services/BinaryClientInputEncoder.h"

#include "game/match/Protocol/Binary/BinaryProtocol.h"

namespace Network::Binary {

std::optional<std::vector<std::uint8_t>> BinaryClientInputEncoder::SerializeClientInput(
    const Data::ClientInputData& input) const {
    return BinaryProtocol::SerializeClientInput(input);
}

}  // namespace Network::Binary
