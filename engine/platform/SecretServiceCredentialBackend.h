#pragma once
#include "engine/platform/ICredentialBackend.h"

#include <memory>
#include <string>

namespace Engine::Platform {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC) through libsecret, in the
// default collection, one item per name: schema "org.survival-client.Credential" with the attribute
// "name". The calls block until the service answers (the service may show an unlock prompt).
class SecretServiceCredentialBackend final : public ICredentialBackend {
public:
    static constexpr const char* SCHEMA_NAME = "org.survival-client.Credential";

    // Connects to the Secret Service on the session bus and opens a session with it. Null when no
    // service is reachable (no session bus, or nobody provides the service); error tells why.
    static std::unique_ptr<SecretServiceCredentialBackend> Connect(std::string& error);

    ~SecretServiceCredentialBackend() override;
    SecretServiceCredentialBackend(const SecretServiceCredentialBackend&) = delete;
    SecretServiceCredentialBackend& operator=(const SecretServiceCredentialBackend&) = delete;

    std::optional<std::string> Get(std::string_view name, std::string& error) override;
    bool Set(std::string_view name, std::string_view secret, std::string& error) override;
    bool Delete(std::string_view name, std::string& error) override;
    bool IsPersistent() const override { return true; }

private:
    struct Connection;
    explicit SecretServiceCredentialBackend(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection;
};

}  // namespace Engine::Platform
