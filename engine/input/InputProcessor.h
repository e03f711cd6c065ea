#pragma once
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace Engine::Input {

// A value processor of a binding or action, as written in the asset's "processors" text
// ("StickDeadzone" or "StickDeadzone(min=0.2,max=0.9)", several separated by semicolons).
struct InputProcessor {
    enum class Kind { StickDeadzone };

    static constexpr float DEFAULT_DEADZONE_MIN = 0.125f;
    static constexpr float DEFAULT_DEADZONE_MAX = 0.925f;

    Kind kind = Kind::StickDeadzone;
    float min = DEFAULT_DEADZONE_MIN;
    float max = DEFAULT_DEADZONE_MAX;

    // Stick dead zone: a length below min reads as zero; from min to max the length is rescaled to 0..1,
    // direction kept; beyond max it is 1.
    Vector2 Apply(Vector2 value) const;

    // Throws std::invalid_argument with the reason for an unknown processor or a bad parameter.
    static std::vector<InputProcessor> ParseList(std::string_view text);
};

}  // namespace Engine::Input
