#pragma once
#include "game/match/Protocol/Data/ClientInputData.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Network {

// Writes CLIENT_INPUT in the binary layout of the current configuration. Main thread only.
class IClientInputEncoder {
public:
    virtual ~IClientInputEncoder() = default;

    // The binary body of input, or null (with a console error) when there is no layout to write it
    // in. Throws when the values do not fit the layout.
    virtual std::optional<std::vector<std::uint8_t>> SerializeClientInput(
        const Data::ClientInputData& input) const = 0;
};

}  // namespace Network
