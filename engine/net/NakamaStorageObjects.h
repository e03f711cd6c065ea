#pragma once
#include <string>

namespace Engine::Net {

// Storage records of the game server, as its HTTP API has them. A field the server left out reads
// as its default.

// Names one object to read. An empty userId is left out, which the server takes as the system
// owner: a user's own objects are found only with that user's id.
struct NakamaStorageObjectId {
    std::string collection;
    std::string key;
    std::string userId;
};

// One object to write. value must be the text of a JSON object. version: empty writes
// unconditionally, "*" only when the object does not exist, anything else only when it matches.
// Permissions: read 0 none, 1 owner, 2 public; write 0 none, 1 owner.
struct NakamaStorageObjectWrite {
    std::string collection;
    std::string key;
    std::string value;
    std::string version;
    int permissionRead = 1;
    int permissionWrite = 1;
};

// An object read back. value is the server's normalised JSON text: parse it, never compare it.
struct NakamaStorageObject {
    std::string collection;
    std::string key;
    std::string userId;
    std::string value;
    std::string version;
    int permissionRead = 0;
    int permissionWrite = 0;
    std::string createTime;  // RFC 3339
    std::string updateTime;
};

// The acknowledgement of one written object.
struct NakamaStorageObjectAck {
    std::string collection;
    std::string key;
    std::string version;
    std::string userId;
    std::string createTime;  // RFC 3339; empty from servers before 3.18
    std::string updateTime;
};

}  // namespace Engine::Net
