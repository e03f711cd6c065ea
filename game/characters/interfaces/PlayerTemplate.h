#pragma once

namespace Characters {

// The scene manager's template name of the one player object: it carries a component implementing
// Interfaces::ILocalPlayerController, one implementing Interfaces::IRemotePlayerController, and a 2D
// rigid body. The characters subsystem registers it; the match's spawn manager instantiates it.
inline constexpr const char* PLAYER_TEMPLATE_NAME = "Player";

}  // namespace Characters
