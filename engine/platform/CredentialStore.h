#pragma once
#include "engine/platform/ICredentialBackend.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Platform {

// Secret strings by name (the bearer token under "metaserver.token"), kept by the platform's Secret
// Service. Where none is reachable the secrets live in memory only, after one console warning; they
// are never written to a plain file and never logged. Failures of the backend are console errors that
// name the entry, never its secret. Main thread only.
class CredentialStore final {
public:
    // Makes the persistent backend, or returns null with the reason in error.
    using Connector = std::function<std::unique_ptr<ICredentialBackend>(std::string& error)>;

    explicit CredentialStore(std::unique_ptr<ICredentialBackend> backend);

    // The Secret Service when connect reaches it, else memory only with one console warning.
    static std::shared_ptr<CredentialStore> Open(const Connector& connect);
    // Open with the Secret Service through libsecret.
    static std::shared_ptr<CredentialStore> OpenDefault();

    // The engine runtime's store, opened with OpenDefault at the first call.
    static CredentialStore& Shared();
    // Replaces the runtime's store (tests inject a memory store). Null: the next Shared() opens again.
    static void SetShared(std::shared_ptr<CredentialStore> store);

    // The secret under name; nullopt when none is stored or the backend failed (a console error).
    std::optional<std::string> Get(std::string_view name);
    // Stores or replaces the secret. False (with a console error) when it was not stored.
    bool Set(std::string_view name, std::string_view secret);
    // Removes the secret; a missing one is no failure. False (with a console error) on failure.
    bool Delete(std::string_view name);

    // Whether stored secrets outlive the process.
    bool IsPersistent() const { return backend->IsPersistent(); }

private:
    std::unique_ptr<ICredentialBackend> backend;
};

}  // namespace Engine::Platform
