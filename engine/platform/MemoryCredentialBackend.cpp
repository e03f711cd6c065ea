/*
 * Implements the backend interface on a map, where no operation reports an error, so the error
 * arguments stay untouched.
 */
#include "engine/platform/MemoryCredentialBackend.h"

namespace Engine::Platform {

std::optional<std::string> MemoryCredentialBackend::Get(std::string_view name, std::string& /*error*/) {
    // The map's transparent std::less<> lets a string_view be looked up without building a
    // std::string.
    const auto found = secrets.find(name);
    if (found == secrets.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool MemoryCredentialBackend::Set(std::string_view name, std::string_view secret, std::string& /*error*/) {
    // Overwrites an existing entry, where insert would keep the old secret.
    secrets.insert_or_assign(std::string(name), std::string(secret));
    return true;
}

bool MemoryCredentialBackend::Delete(std::string_view name, std::string& /*error*/) {
    const auto found = secrets.find(name);
    if (found != secrets.end()) {
        secrets.erase(found);
    }
    return true;
}

}  // namespace Engine::Platform
