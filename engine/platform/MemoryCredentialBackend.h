#pragma once
#include "engine/platform/ICredentialBackend.h"

#include <map>
#include <string>

namespace Engine::Platform {

// Secrets held in this process's memory only; they are gone when it ends.
class MemoryCredentialBackend final : public ICredentialBackend {
public:
    std::optional<std::string> Get(std::string_view name, std::string& error) override;
    bool Set(std::string_view name, std::string_view secret, std::string& error) override;
    bool Delete(std::string_view name, std::string& error) override;
    bool IsPersistent() const override { return false; }

private:
    std::map<std::string, std::string, std::less<>> secrets;
};

}  // namespace Engine::Platform
