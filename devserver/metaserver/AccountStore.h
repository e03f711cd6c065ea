#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Devserver::Meta {

// One metaserver account. Passwords are kept only as a salted PBKDF2 hash.
struct Account {
    std::int32_t id = 0;
    std::string email;  // lower-cased; empty for guests and platform accounts
    std::string username;
    bool isGuest = false;
    std::string platform;  // platform-token accounts: the platform name and its player token
    std::string platformToken;
    std::string passwordSalt;
    std::string passwordHash;
};

// Accounts and their bearer tokens, in memory. Not thread-safe: the metaserver locks around it.
// Every sign-in issues a fresh token; an account may hold several tokens at once (several devices).
// Refusals are thrown as ApiError with the status and message the client sees.
class AccountStore {
public:
    // E-mail and password sign-up. 400 for a malformed e-mail or a short password, 409 for an e-mail
    // already registered (compared without regard to letter case). An empty username takes the
    // e-mail's local part.
    const Account& Register(std::string_view email, std::string_view password, std::string_view username);

    // 401 when the e-mail is unknown or the password does not match; the reply does not tell which.
    const Account& Login(std::string_view email, std::string_view password);

    // A new guest account on every call.
    const Account& CreateGuest();

    // The account of a platform's player token, created on its first use. 400 when the token is empty.
    const Account& PlatformSignIn(std::string_view platform, std::string_view platformToken);

    std::string IssueToken(std::int32_t accountId);
    void RevokeToken(const std::string& token);
    std::optional<std::int32_t> AccountForToken(const std::string& token) const;
    const Account* Find(std::int32_t accountId) const;

private:
    Account& Create();

    std::map<std::int32_t, Account> accounts;
    std::map<std::string, std::int32_t> tokens;  // bearer token → account id
    std::int32_t nextId = 1;
};

}  // namespace Devserver::Meta
