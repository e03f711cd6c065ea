#pragma once
#include "engine/input/InputLayout.h"

#include <string>
#include <string_view>
#include <variant>

namespace Engine::Input::Internal {

struct ResolvedPath {
    DeviceLayout layout = DeviceLayout::Keyboard;
    int control = 0;
};

// "<Gamepad>/leftStick/up" → the layout and the index of the control in it; otherwise the reason.
std::variant<ResolvedPath, std::string> ResolveControlPath(std::string_view path);
// "<Keyboard>" → the layout; otherwise the reason.
std::variant<DeviceLayout, std::string> ResolveDevicePath(std::string_view path);
// For on-screen controls: a 2D control (wantVector) or a scalar one; throws std::invalid_argument.
ResolvedPath ResolveOnScreenControl(std::string_view controlPath, bool wantVector);

}  // namespace Engine::Input::Internal
