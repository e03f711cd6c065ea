#pragma once
#include <string_view>

namespace Characters {

// The text of the "PlayerInput" action asset the program carries
// (content/Input/PlayerInput.inputactions.json, built in).
std::string_view PlayerInputAssetJson();

}  // namespace Characters
