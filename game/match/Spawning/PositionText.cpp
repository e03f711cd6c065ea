/*
 * Builds the text through the shared formatter, whose F2 specifier fixes the decimals.
 */
#include "game/match/Spawning/PositionText.h"

#include "game/core/Utils/Format.h"

namespace Network {

std::string PositionText(Engine::Vector2 position) {
    return Utils::Format("({0:F2}, {1:F2})", position.x, position.y);
}

}  // namespace Network
