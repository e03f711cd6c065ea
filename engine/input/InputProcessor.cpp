/*
 * Parses processor lists from binding text and applies the resulting stick deadzone to 2D values.
 * ParseList checks the range that Apply relies on for its division.
 */
#include "engine/input/InputProcessor.h"

#include "engine/input/internal/ParamList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Engine::Input {

Vector2 InputProcessor::Apply(Vector2 value) const {
    const float length = value.Magnitude();
    // The zero test matters when min is 0, where the division by length below would be 0 / 0.
    if (length < min || length == 0.0f) {
        return {};
    }
    // With min 0.2 and max 0.7, a length of 0.45 becomes 0.5. Lengths beyond max stop at 1, and
    // the direction is kept.
    const float scaled = std::min(1.0f, (length - min) / (max - min));
    return value * (scaled / length);
}

std::vector<InputProcessor> InputProcessor::ParseList(std::string_view text) {
    std::vector<InputProcessor> result;
    for (const auto& item : Internal::SplitList(text)) {
        const Internal::NameWithParams parsed = Internal::ParseNameWithParams(item);
        if (parsed.name != "StickDeadzone") {
            throw std::invalid_argument("unknown processor \"" + parsed.name + "\"");
        }
        InputProcessor processor;
        for (const auto& [key, value] : parsed.params) {
            if (key == "min") {
                processor.min = Internal::ParseFloatParam(key, value);
            } else if (key == "max") {
                processor.max = Internal::ParseFloatParam(key, value);
            } else {
                throw std::invalid_argument("unknown parameter \"" + key + "\" of StickDeadzone");
            }
        }
        // Checked after all parameters are read, since either may come first. The negated form
        // also rejects NaN.
        if (!(processor.min >= 0.0f && processor.min < processor.max)) {
            throw std::invalid_argument("StickDeadzone needs 0 <= min < max");
        }
        result.push_back(processor);
    }
    return result;
}

}  // namespace Engine::Input
