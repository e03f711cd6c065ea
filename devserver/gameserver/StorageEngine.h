#pragma once
#include "devserver/gameserver/ApiError.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace Devserver::Nakama {

struct StorageObject {
    std::string collection;
    std::string key;
    std::string userId;  // the owner; the nil UUID for the system
    std::string value;   // a JSON object, normalised (sorted keys)
    std::string version;
    int permissionRead = 1;
    int permissionWrite = 1;
    std::int64_t createTime = 0;  // Unix microseconds
    std::int64_t updateTime = 0;
};

// One object of a client write. An absent permission means owner-only (1).
struct StorageWrite {
    std::string collection;
    std::string key;
    std::string value;
    std::string version;  // "" unconditional, "*" only when absent, else the expected current version
    std::optional<int> permissionRead;
    std::optional<int> permissionWrite;
};

struct StorageObjectId {
    std::string collection;
    std::string key;
    std::string userId;  // already resolved: the nil UUID when the request named none
};

struct StorageList {
    std::vector<StorageObject> objects;
    std::string cursor;  // empty when there is nothing more
};

// The storage objects with the server's rules for client calls: a client writes only its own objects, reads
// its own with read permission 1 and anybody's with 2, never those with 0; versions are content hashes and
// a write with a version is conditional. A request's writes succeed or fail together. I/O thread only.
class StorageEngine final {
public:
    std::variant<std::vector<StorageObject>, ApiError> Write(const std::string& callerUserId,
                                                             const std::vector<StorageWrite>& writes);
    std::vector<StorageObject> Read(const std::string& callerUserId,
                                    const std::vector<StorageObjectId>& ids) const;
    std::variant<StorageList, ApiError> List(const std::string& callerUserId, const std::string& collection,
                                             const std::optional<std::string>& ownerId, int limit,
                                             const std::string& cursor) const;

    // The value of every owner's object under collection and key, in owner order (for tests).
    std::vector<std::string> ValuesAt(const std::string& collection, const std::string& key) const;

    // A write with the server's own authority (no permission or version checks), for any owner.
    // Throws std::invalid_argument when value is not a JSON object.
    void WriteAsServer(const std::string& ownerId, const std::string& collection, const std::string& key,
                       const std::string& value, int permissionRead, int permissionWrite);

private:
    using Address = std::tuple<std::string, std::string, std::string>;  // collection, key, owner
    static bool CanRead(const StorageObject& object, const std::string& callerUserId);

    std::map<Address, StorageObject> objects;
};

}  // namespace Devserver::Nakama
