#pragma once
#include "engine/core/Math.h"

#include <string_view>

namespace Engine {

// The colour of the hex digits that follow a "#": "RGB", "RGBA", "RRGGBB" or "RRGGBBAA", in either
// letter case, a single digit d standing for dd and a missing alpha for opaque. Any other text
// gives false and leaves color unchanged. The one reader of hex colours, for style sheets and
// HTML colour strings alike. Any thread.
bool ParseHexColor(std::string_view digits, Color& color);

}  // namespace Engine
