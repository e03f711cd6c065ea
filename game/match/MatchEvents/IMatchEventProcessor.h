#pragma once
#include <cstdint>
#include <span>

namespace Network::MatchEvents {

// The rule for one opcode of the match state: decodes the body and applies it. Main thread only.
class IMatchEventProcessor {
public:
    virtual ~IMatchEventProcessor() = default;

    // Never throws: a body that cannot be decoded or applied is logged and dropped.
    virtual void Process(std::span<const std::uint8_t> data) = 0;
};

}  // namespace Network::MatchEvents
