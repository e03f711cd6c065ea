#pragma once
#include "engine/core/Math.h"

#include <cstdint>

namespace Network::Data {

// One entry of the local player's prediction history: an input as it was sent, with the state in
// which it was sampled. Never serialized.
struct InputSnapshot {
    std::uint32_t sequenceNumber = 0;
    Engine::Vector2 input;
    bool isRunning = false;
    // The player's position when the input was sampled, in world units.
    Engine::Vector2 position;
    // Game time in seconds when the input was sampled.
    float timestamp = 0.0f;

    constexpr InputSnapshot() = default;
    constexpr InputSnapshot(std::uint32_t sequenceNumberValue, Engine::Vector2 inputValue,
                            bool isRunningValue, Engine::Vector2 positionValue, float timestampValue)
        : sequenceNumber(sequenceNumberValue),
          input(inputValue),
          isRunning(isRunningValue),
          position(positionValue),
          timestamp(timestampValue) {}
};

}  // namespace Network::Data
