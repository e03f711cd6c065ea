/*
 * Stores, finds and removes secrets by blocking libsecret calls over one service connection,
 * opened by Connect and held until destruction. Each operation builds a small attribute table from
 * the name, passes it with the shared schema, and turns a GError into text for the caller. Objects
 * received from the library are counted references, released on the failure paths too.
 */
#include "engine/platform/SecretServiceCredentialBackend.h"

#include <libsecret/secret.h>

#include <utility>

namespace Engine::Platform {

namespace {

// Built once and kept for the rest of the program, so the pointer stays valid. Zero-initialising
// the value matters: the first attribute without a name ends the list.
const SecretSchema* CredentialSchema() {
    static const SecretSchema schema = [] {
        SecretSchema value{};
        value.name = SecretServiceCredentialBackend::SCHEMA_NAME;
        value.flags = SECRET_SCHEMA_NONE;
        value.attributes[0].name = "name";
        value.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return value;
    }();
    return &schema;
}

// The attributes that find the item of one name. The table borrows name's characters.
struct Attributes {
    // The table has no destroy functions, so it frees neither key nor value, and name must outlive
    // it.
    explicit Attributes(const std::string& name) : table(g_hash_table_new(g_str_hash, g_str_equal)) {
        g_hash_table_insert(table, const_cast<char*>("name"), const_cast<char*>(name.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table;
};

// Copies the message before the error is freed. The fallback covers a call that failed without
// giving an error; clearing a null error does nothing.
std::string TakeError(GError*& error, const char* fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
    g_clear_error(&error);
    return text;
}

}  // namespace

// Owns one reference to the service and keeps libsecret types out of the header.
struct SecretServiceCredentialBackend::Connection {
    explicit Connection(SecretService* value) : service(value) {}
    ~Connection() { g_object_unref(service); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SecretService* service;
};

std::unique_ptr<SecretServiceCredentialBackend> SecretServiceCredentialBackend::Connect(std::string& error) {
    GError* failure = nullptr;
    // Opening a session is a call to the service itself, so it fails when nobody provides it.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &failure);
    if (service == nullptr || failure != nullptr) {
        error = TakeError(failure, "the Secret Service did not answer");
        if (service != nullptr) {
            g_object_unref(service);
        }
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<SecretServiceCredentialBackend>(
        new SecretServiceCredentialBackend(std::make_unique<Connection>(service)));
}

SecretServiceCredentialBackend::SecretServiceCredentialBackend(std::unique_ptr<Connection> value)
    : connection(std::move(value)) {}

SecretServiceCredentialBackend::~SecretServiceCredentialBackend() = default;

// An empty result has two meanings: with error filled in the lookup failed, with error untouched
// there is no such item.
std::optional<std::string> SecretServiceCredentialBackend::Get(std::string_view name, std::string& error) {
    // A string_view need not end in a zero byte, which the table's C strings need. Declared before
    // attributes, so it is destroyed after the table that borrows it.
    const std::string key(name);
    Attributes attributes(key);
    GError* failure = nullptr;
    SecretValue* value = secret_service_lookup_sync(connection->service, CredentialSchema(), attributes.table,
                                                    nullptr, &failure);
    if (failure != nullptr) {
        error = TakeError(failure, "lookup failed");
        if (value != nullptr) {
            secret_value_unref(value);
        }
        return std::nullopt;
    }
    if (value == nullptr) {
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Copied by length, so zero bytes inside the secret survive, and copied before the unref
    // because the bytes belong to value.
    std::string secret(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    secret_value_unref(value);
    return secret;
}

bool SecretServiceCredentialBackend::Set(std::string_view name, std::string_view secret, std::string& error) {
    const std::string key(name);
    Attributes attributes(key);
    const std::string label = std::string("Survival client: ") + key;
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    GError* failure = nullptr;
    // An item with the same attributes is updated, so setting a name twice leaves one item.
    const gboolean stored =
        secret_service_store_sync(connection->service, CredentialSchema(), attributes.table,
                                  SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &failure);
    // Our reference is dropped whether or not the store succeeded.
    secret_value_unref(value);
    if (!stored || failure != nullptr) {
        error = TakeError(failure, "the service refused to store it");
        return false;
    }
    return true;
}

bool SecretServiceCredentialBackend::Delete(std::string_view name, std::string& error) {
    const std::string key(name);
    Attributes attributes(key);
    GError* failure = nullptr;
    // False without an error means there was nothing to remove.
    secret_service_clear_sync(connection->service, CredentialSchema(), attributes.table, nullptr, &failure);
    // Only an error counts as failure, so deleting an absent name returns true.
    if (failure != nullptr) {
        error = TakeError(failure, "removal failed");
        return false;
    }
    return true;
}

}  // namespace Engine::Platform
