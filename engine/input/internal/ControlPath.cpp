/*
 * Resolves bracketed device and control paths to a layout and a control index by looking the names
 * up in InputLayout. ResolveControlPath cuts off the device part and hands it to
 * ResolveDevicePath, so both report an unknown layout in the same words. A failure travels back as
 * the string alternative of the variant, and ResolveOnScreenControl turns that string into an
 * exception.
 */
#include "engine/input/internal/ControlPath.h"

#include <stdexcept>

namespace Engine::Input::Internal {

std::variant<DeviceLayout, std::string> ResolveDevicePath(std::string_view path) {
    // The size test comes first because front() and back() need a non-empty view. "<>" passes with
    // an empty name, which FindLayout then judges.
    if (path.size() < 2 || path.front() != '<' || path.back() != '>') {
        return std::string("a device path is written \"<Layout>\"");
    }
    const std::string_view name = path.substr(1, path.size() - 2);
    const auto layout = InputLayout::FindLayout(name);
    if (!layout) {
        return "unknown device layout \"" + std::string(name) + "\"";
    }
    return *layout;
}

std::variant<ResolvedPath, std::string> ResolveControlPath(std::string_view path) {
    const auto close = path.find('>');
    // In "<Gamepad>/leftStick/up" close is 8, so the device is the first 9 characters and the
    // control, from index 10, is "leftStick/up". The bounds test must stand before path[close +
    // 1].
    if (path.empty() || path.front() != '<' || close == std::string_view::npos || close + 1 >= path.size() ||
        path[close + 1] != '/') {
        return std::string("a control path is written \"<Layout>/control\"");
    }
    const auto device = ResolveDevicePath(path.substr(0, close + 1));
    if (const auto* reason = std::get_if<std::string>(&device)) {
        return *reason;
    }
    const DeviceLayout layout = std::get<DeviceLayout>(device);
    const std::string_view control = path.substr(close + 2);
    const auto index = InputLayout::Of(layout).FindControl(control);
    if (!index) {
        return "<" + std::string(InputLayout::Name(layout)) + "> has no control \"" + std::string(control) +
               "\"";
    }
    return ResolvedPath{layout, *index};
}

ResolvedPath ResolveOnScreenControl(std::string_view controlPath, bool wantVector) {
    const auto resolved = ResolveControlPath(controlPath);
    if (const auto* reason = std::get_if<std::string>(&resolved)) {
        throw std::invalid_argument("On-screen control \"" + std::string(controlPath) + "\": " + *reason);
    }
    const auto path = std::get<ResolvedPath>(resolved);
    // The kind must match in both directions: a 2D control is refused where a scalar is wanted,
    // and the reverse.
    if (InputLayout::IsVector(InputLayout::Of(path.layout).Control(path.control).kind) != wantVector) {
        throw std::invalid_argument("On-screen control \"" + std::string(controlPath) + "\": not a " +
                                    (wantVector ? "2D" : "button") + " control");
    }
    return path;
}

}  // namespace Engine::Input::Internal
