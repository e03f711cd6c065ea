#pragma once
#include "engine/core/Math.h"

#include <string>

namespace Network {

// A 2D position as log lines write it: "(1.00, -2.50)", two decimals per coordinate.
std::string PositionText(Engine::Vector2 position);

}  // namespace Network
