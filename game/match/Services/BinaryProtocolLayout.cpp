/*
 * Forwards the spec to a static codec call; this object holds no layout itself.
 */
#include "game/match/Services/BinaryProtocolLayout.h"

#include "game/match/Protocol/Binary/BinaryProtocol.h"

namespace Network::Binary {

void BinaryProtocolLayout::Initialize(const Configs::BinaryProtocolSpec& spec) {
    BinaryProtocol::Initialize(spec);
}

}  // namespace Network::Binary
