#pragma once
#include <stdexcept>
#include <string>

namespace Engine::Input {

// An action asset that cannot be read: not JSON, a missing or mistyped field, an unknown action type,
// binding path, composite, processor or interaction. The message names the map, action or binding.
class InputAssetError final : public std::runtime_error {
public:
    explicit InputAssetError(const std::string& message) : std::runtime_error(message) {}
};

// A map, action or control scheme asked for by name that the asset does not have.
class InputNotFoundError final : public std::runtime_error {
public:
    explicit InputNotFoundError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Engine::Input
