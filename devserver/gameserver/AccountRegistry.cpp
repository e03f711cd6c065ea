/*
 * Logs devices in, opening an account for an unknown one on request, and finds accounts by user
 * id. Device ids and usernames both lead to a user id, and only the account map holds the full
 * record, so a known device takes two lookups. AuthenticateDevice is the one writer and fills all
 * three maps together.
 */
#include "devserver/gameserver/AccountRegistry.h"

#include "devserver/gameserver/Encoding.h"
#include "engine/core/Uuid.h"

namespace Devserver::Nakama {
namespace {

bool HasSpaceOrControl(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, bytes of UTF-8 letters are negative; without the cast they would
        // pass the <= 0x20 test and be refused.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::variant<DeviceLogin, ApiError> AccountRegistry::AuthenticateDevice(
    const std::string& deviceId, bool create, const std::optional<std::string>& username) {
    if (deviceId.size() < 10 || deviceId.size() > 128 || HasSpaceOrControl(deviceId)) {
        return ApiError{GrpcCode::INVALID_ARGUMENT, "Device ID invalid, must be 10-128 bytes."};
    }
    // An empty username counts as none given: it skips this check and gets a random name below.
    if (username && !username->empty() && (username->size() > 128 || HasSpaceOrControl(*username))) {
        return ApiError{GrpcCode::INVALID_ARGUMENT,
                        "Username invalid, no spaces or control characters allowed."};
    }
    if (const auto known = userByDevice.find(deviceId); known != userByDevice.end()) {
        return DeviceLogin{accounts.at(known->second), false};
    }
    if (!create) {
        return ApiError{GrpcCode::NOT_FOUND, "User account not found."};
    }
    std::string name = username && !username->empty() ? *username : RandomUsername();
    // A taken name is refused before any map is written, so a failed call leaves no half-made
    // account.
    if (userByName.count(name) != 0) {
        return ApiError{GrpcCode::ALREADY_EXISTS, "Username is already in use."};
    }
    Account account{Engine::Uuid::NewV4(), name};
    userByDevice[deviceId] = account.userId;
    userByName[name] = account.userId;
    accounts[account.userId] = account;
    return DeviceLogin{account, true};
}

std::optional<Account> AccountRegistry::FindUser(const std::string& userId) const {
    const auto found = accounts.find(userId);
    if (found == accounts.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string AccountRegistry::RandomUsername() const {
    for (;;) {
        const std::string bytes = Encoding::RandomBytes(10);
        std::string name;
        for (const char c : bytes) {
            // Byte 200 gives 200 % 26 = 18, the letter 's'.
            name += static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
        }
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        if (userByName.count(name) == 0) {
            return name;
        }
    }
}

}  // namespace Devserver::Nakama
