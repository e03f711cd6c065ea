#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Platform {

// Where the credential store keeps its secrets. Implementations never write a secret to a plain file
// and never put one into a log line or an error text. Main thread only.
class ICredentialBackend {
public:
    virtual ~ICredentialBackend() = default;

    // The secret stored under name; nullopt when none is stored. error is set (and nullopt returned)
    // when the backend could not answer.
    virtual std::optional<std::string> Get(std::string_view name, std::string& error) = 0;
    // Stores or replaces the secret under name. False with error set when it was not stored.
    virtual bool Set(std::string_view name, std::string_view secret, std::string& error) = 0;
    // Removes the secret under name; removing a missing secret succeeds. False with error set on failure.
    virtual bool Delete(std::string_view name, std::string& error) = 0;
    // Whether secrets outlive the process.
    virtual bool IsPersistent() const = 0;
};

}  // namespace Engine::Platform
