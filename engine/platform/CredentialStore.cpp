/*
 * Puts console reporting and a memory fallback in front of a credential backend. Open picks the
 * backend once, and Get, Set and Delete then forward to it and turn its error text into console
 * messages. Shared opens a store on first use and keeps it in a slot of the current engine
 * runtime, which SetShared overwrites.
 */
#include "engine/platform/CredentialStore.h"

#include "engine/core/Assert.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/MemoryCredentialBackend.h"
#include "engine/platform/SecretServiceCredentialBackend.h"

#include <utility>

namespace Engine::Platform {

namespace {

struct SharedStore {
    std::shared_ptr<CredentialStore> store;
};

// Returns a reference to the slot itself, so Shared and SetShared can assign through it.
std::shared_ptr<CredentialStore>& SharedHolder() {
    return Engine::Runtime::Current().Get<SharedStore>().store;
}

}  // namespace

CredentialStore::CredentialStore(std::unique_ptr<ICredentialBackend> credentialBackend)
    : backend(std::move(credentialBackend)) {
    // Tests the member, since the parameter has already been moved from.
    ENGINE_ASSERT(backend != nullptr, "a credential store needs a backend");
}

std::shared_ptr<CredentialStore> CredentialStore::Open(const Connector& connect) {
    std::string error;
    // An empty std::function throws when called, so it is tested first and treated like a failed
    // connection, with an empty reason.
    std::unique_ptr<ICredentialBackend> persistent = connect ? connect(error) : nullptr;
    if (persistent != nullptr) {
        return std::make_shared<CredentialStore>(std::move(persistent));
    }
    Console::Warning("Credential store: no Secret Service is reachable (" + error +
                     "); secrets are kept in memory only and will not persist after the program ends");
    return std::make_shared<CredentialStore>(std::make_unique<MemoryCredentialBackend>());
}

std::shared_ptr<CredentialStore> CredentialStore::OpenDefault() {
    return Open([](std::string& error) -> std::unique_ptr<ICredentialBackend> {
        return SecretServiceCredentialBackend::Connect(error);
    });
}

CredentialStore& CredentialStore::Shared() {
    std::shared_ptr<CredentialStore>& shared = SharedHolder();
    if (!shared) {
        shared = OpenDefault();
    }
    return *shared;
}

void CredentialStore::SetShared(std::shared_ptr<CredentialStore> store) {
    // Drops the slot's ownership of the old store; a reference obtained from Shared stays valid
    // only while some other shared_ptr still holds that store.
    SharedHolder() = std::move(store);
}

std::optional<std::string> CredentialStore::Get(std::string_view name) {
    std::string error;
    std::optional<std::string> secret = backend->Get(name, error);
    // A missing secret also comes back as nullopt, so the error text is what tells a failure from
    // an absent entry.
    if (!error.empty()) {
        Console::Error("Credential store: cannot read '" + std::string(name) + "': " + error);
    }
    return secret;
}

bool CredentialStore::Set(std::string_view name, std::string_view secret) {
    std::string error;
    // Here the returned bool decides and the error text only explains it.
    if (!backend->Set(name, secret, error)) {
        Console::Error("Credential store: cannot store '" + std::string(name) + "': " + error);
        return false;
    }
    return true;
}

bool CredentialStore::Delete(std::string_view name) {
    std::string error;
    if (!backend->Delete(name, error)) {
        Console::Error("Credential store: cannot remove '" + std::string(name) + "': " + error);
        return false;
    }
    return true;
}

}  // namespace Engine::Platform
