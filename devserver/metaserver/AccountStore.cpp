/*
 * Keeps accounts in a map by id and bearer tokens in a second map that points at those ids.
 * Register, CreateGuest and PlatformSignIn add accounts through Create, which alone hands out ids;
 * sign-in by e-mail or platform token scans the accounts one by one. None of the sign-in methods
 * issues a token: that is a separate IssueToken call with the returned account's id, and a token
 * leads back to its account through AccountForToken and then Find.
 */
#include "devserver/metaserver/AccountStore.h"

#include "devserver/metaserver/ApiError.h"
#include "devserver/metaserver/Secrets.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <cctype>

namespace Devserver::Meta {

namespace {

constexpr std::size_t MIN_PASSWORD_LENGTH = 6;
constexpr std::size_t TOKEN_BYTES = 32;
constexpr std::size_t SALT_BYTES = 16;

// Checks the shape only: exactly one '@', something on both sides of it and no whitespace. "a@b"
// passes; "@b", "a@" and "a@b@c" do not.
bool IsPlausibleEmail(std::string_view email) {
    const auto at = email.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string_view::npos &&
           std::none_of(email.begin(), email.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// The reference stays valid while more accounts are added, because std::map never moves its nodes
// and no method here erases an account.
Account& AccountStore::Create() {
    const std::int32_t id = nextId++;
    Account& account = accounts[id];
    account.id = id;
    return account;
}

const Account& AccountStore::Register(std::string_view email, std::string_view password,
                                      std::string_view username) {
    // Every refusal comes before Create, so a failed sign-up uses up no id and leaves no
    // half-filled account behind.
    if (!IsPlausibleEmail(email)) {
        throw ApiError(400, "Некорректный email");
    }
    if (password.size() < MIN_PASSWORD_LENGTH) {
        throw ApiError(400, "Пароль должен быть не короче 6 символов");
    }
    const std::string key = Engine::Text::ToLower(email);
    for (const auto& [id, existing] : accounts) {
        if (existing.email == key) {
            throw ApiError(409, "Пользователь с таким email уже зарегистрирован");
        }
    }
    Account& account = Create();
    account.email = key;
    // The name comes from the e-mail as typed, not from the lower-cased key: "Ann@x" is stored as
    // "ann@x" but gets the username "Ann".
    account.username =
        username.empty() ? std::string(email.substr(0, email.find('@'))) : std::string(username);
    // The salt has to be stored with the hash, since Login repeats HashPassword with it to get a
    // comparable value.
    account.passwordSalt = Secrets::RandomHex(SALT_BYTES);
    account.passwordHash = Secrets::HashPassword(password, account.passwordSalt);
    return account;
}

const Account& AccountStore::Login(std::string_view email, std::string_view password) {
    const std::string key = Engine::Text::ToLower(email);
    for (const auto& [id, account] : accounts) {
        // Guests and platform accounts have an empty e-mail; without the first test, a login with
        // an empty e-mail would match one of them.
        if (!account.email.empty() && account.email == key) {
            if (Secrets::ConstantTimeEquals(Secrets::HashPassword(password, account.passwordSalt),
                                            account.passwordHash)) {
                return account;
            }
            // Register keeps e-mails unique, so the first match decides and the scan need not go
            // on.
            throw ApiError(401, "Неверный email или пароль");
        }
    }
    // An unknown e-mail costs the same hashing as a wrong password, so the reply time tells nothing.
    (void)Secrets::HashPassword(password, "unknown-account");
    throw ApiError(401, "Неверный email или пароль");
}

const Account& AccountStore::CreateGuest() {
    Account& account = Create();
    account.isGuest = true;
    account.username = "Гость " + std::to_string(account.id);
    return account;
}

const Account& AccountStore::PlatformSignIn(std::string_view platform, std::string_view platformToken) {
    if (platformToken.empty()) {
        throw ApiError(400, "Не указан токен платформы");
    }
    for (const auto& [id, account] : accounts) {
        // The player token counts only together with its platform: the same token under another
        // platform name gets an account of its own.
        if (!account.platformToken.empty() && account.platform == platform &&
            account.platformToken == platformToken) {
            return account;
        }
    }
    Account& account = Create();
    account.platform = platform;
    account.platformToken = platformToken;
    account.username = "Игрок " + std::to_string(account.id);
    return account;
}

std::string AccountStore::IssueToken(std::int32_t accountId) {
    std::string token = Secrets::RandomHex(TOKEN_BYTES);
    tokens[token] = accountId;
    return token;
}

void AccountStore::RevokeToken(const std::string& token) {
    // Erasing an unknown token does nothing, and the account's other tokens keep working.
    tokens.erase(token);
}

std::optional<std::int32_t> AccountStore::AccountForToken(const std::string& token) const {
    const auto it = tokens.find(token);
    if (it == tokens.end()) {
        return std::nullopt;
    }
    return it->second;
}

const Account* AccountStore::Find(std::int32_t accountId) const {
    const auto it = accounts.find(accountId);
    return it == accounts.end() ? nullptr : &it->second;
}

}  // namespace Devserver::Meta
