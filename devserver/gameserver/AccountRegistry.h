#pragma once
#include "devserver/gameserver/ApiError.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Devserver::Nakama {

struct Account {
    std::string userId;
    std::string username;
};

struct DeviceLogin {
    Account account;
    bool created = false;
};

// The server's accounts, each reached by its device id. In memory for the life of the server. Used on the
// I/O thread only.
class AccountRegistry final {
public:
    // Device authentication as the server does it: an unknown device gets an account when create is true
    // (username chosen by the caller when given, else ten random letters); a known device logs in and the
    // username is ignored.
    std::variant<DeviceLogin, ApiError> AuthenticateDevice(const std::string& deviceId, bool create,
                                                           const std::optional<std::string>& username);

    std::optional<Account> FindUser(const std::string& userId) const;

private:
    std::string RandomUsername() const;

    std::map<std::string, std::string> userByDevice;  // device id → user id
    std::map<std::string, Account> accounts;          // user id → account
    std::map<std::string, std::string> userByName;    // username → user id
};

}  // namespace Devserver::Nakama
