/*
 * Keeps JSON objects in memory, addressed by collection, key and owner, and applies the read and
 * write permissions. Values are normalised before storing, and their version is a hash of that
 * text, which callers can send back to make a write conditional. Write and WriteAsServer fill the
 * same map, but only Write checks permissions and versions. Read and List filter through CanRead,
 * while ValuesAt returns values without regard to a caller.
 */
#include "devserver/gameserver/StorageEngine.h"

#include "devserver/gameserver/Encoding.h"
#include "engine/core/Base64.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Devserver::Nakama {
namespace {

// The stored form of a value: parsed and written again with sorted keys, as the server's database does.
std::optional<std::string> NormaliseObject(const std::string& value) {
    // Key order and spacing vanish here: {"b":1, "a":2} becomes {"a":2,"b":1}. Texts that differ
    // only in that way therefore get the same version.
    const auto parsed = nlohmann::json::parse(value, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed.dump();
}

}  // namespace

// Works in two passes: the first checks and prepares each object without touching the map, the
// second stores them. If one address appears twice in a call, both entries are checked against the
// state before the call, and the later one stays.
std::variant<std::vector<StorageObject>, ApiError> StorageEngine::Write(
    const std::string& callerUserId, const std::vector<StorageWrite>& writes) {
    // Check everything first so that a rejected object leaves the others unwritten.
    std::vector<StorageObject> prepared;
    prepared.reserve(writes.size());
    for (const StorageWrite& write : writes) {
        if (write.collection.empty() || write.key.empty() || write.value.empty()) {
            return ApiError{GrpcCode::INVALID_ARGUMENT,
                            "Invalid collection or key value supplied. They must be set."};
        }
        // An omitted permission means 1: readable by the owner only, and writable by the owner.
        const int read = write.permissionRead.value_or(1);
        const int writePermission = write.permissionWrite.value_or(1);
        if (read < 0 || read > 2) {
            return ApiError{GrpcCode::INVALID_ARGUMENT,
                            "Invalid Read permission supplied. It must be either 0, 1 or 2."};
        }
        if (writePermission < 0 || writePermission > 1) {
            return ApiError{GrpcCode::INVALID_ARGUMENT,
                            "Invalid Write permission supplied. It must be either 0 or 1."};
        }
        const auto normalised = NormaliseObject(write.value);
        if (!normalised) {
            return ApiError{GrpcCode::INVALID_ARGUMENT, "Value must be a JSON object."};
        }
        // The address always uses the caller's own id, so a caller cannot reach another user's
        // object through this method.
        const auto existing = objects.find(Address{write.collection, write.key, callerUserId});
        // An object stored with write permission 0 can no longer be changed by its owner here;
        // WriteAsServer can still replace it.
        if (existing != objects.end() && existing->second.permissionWrite == 0) {
            return ApiError{GrpcCode::INVALID_ARGUMENT, "Storage write rejected - permission denied."};
        }
        if (!write.version.empty()) {
            // "*" accepts the write only if the object does not exist yet. Any other version must
            // equal the stored one, so a missing object fails that check. An empty version skips
            // the test and overwrites.
            const bool onlyIfAbsent = write.version == "*";
            const bool accepted =
                onlyIfAbsent ? existing == objects.end()
                             : existing != objects.end() && existing->second.version == write.version;
            if (!accepted) {
                return ApiError{GrpcCode::INVALID_ARGUMENT, "Storage write rejected - version check failed."};
            }
        }
        StorageObject object;
        object.collection = write.collection;
        object.key = write.key;
        object.userId = callerUserId;
        object.value = *normalised;
        // Hashed from the normalised text, so writing the same content again leaves the version
        // unchanged.
        object.version = Encoding::Md5Hex(*normalised);
        object.permissionRead = read;
        object.permissionWrite = writePermission;
        prepared.push_back(std::move(object));
    }
    // Taken once, so all objects of one call share the same update time.
    const std::int64_t now = Encoding::NowUnixMicros();
    for (StorageObject& object : prepared) {
        const Address address{object.collection, object.key, object.userId};
        const auto existing = objects.find(address);
        // Replacing an object keeps its first creation time. The times are set on the prepared
        // entries themselves, because those are also what the caller gets back.
        object.createTime = existing != objects.end() ? existing->second.createTime : now;
        object.updateTime = now;
        objects[address] = object;
    }
    return prepared;
}

// An id that does not exist and one the caller may not read are both left out silently. The result
// can thus be shorter than ids, and callers must match entries by address, not by position.
std::vector<StorageObject> StorageEngine::Read(const std::string& callerUserId,
                                               const std::vector<StorageObjectId>& ids) const {
    std::vector<StorageObject> found;
    for (const StorageObjectId& id : ids) {
        const auto object = objects.find(Address{id.collection, id.key, id.userId});
        if (object != objects.end() && CanRead(object->second, callerUserId)) {
            found.push_back(object->second);
        }
    }
    return found;
}

std::vector<std::string> StorageEngine::ValuesAt(const std::string& collection,
                                                 const std::string& key) const {
    std::vector<std::string> values;
    for (const auto& [address, object] : objects) {
        // The owner is the part of the address left open, so the whole map is scanned and each
        // owner's value for this key is collected.
        if (std::get<0>(address) == collection && std::get<1>(address) == key) {
            values.push_back(object.value);
        }
    }
    return values;
}

std::variant<StorageList, ApiError> StorageEngine::List(const std::string& callerUserId,
                                                        const std::string& collection,
                                                        const std::optional<std::string>& ownerId, int limit,
                                                        const std::string& cursor) const {
    if (limit < 1 || limit > 100) {
        return ApiError{GrpcCode::INVALID_ARGUMENT, "Invalid limit - limit must be between 1 and 100."};
    }
    std::size_t start = 0;
    if (!cursor.empty()) {
        const auto decoded = Engine::Base64::DecodeToString(cursor);
        try {
            // stoul throws on text that does not start with a number and on one too large. Those
            // cases and undecodable base64 all end as npos, the single mark for a bad cursor.
            start = decoded ? std::stoul(*decoded) : std::string::npos;
        } catch (const std::exception&) {
            start = std::string::npos;
        }
        if (start == std::string::npos) {
            return ApiError{GrpcCode::INVALID_ARGUMENT, "Malformed cursor was used."};
        }
    }
    // Filtered in full before paging, because the cursor counts visible objects only. The pointers
    // stay valid as nothing changes the map during the call.
    std::vector<const StorageObject*> visible;
    for (const auto& [address, object] : objects) {
        if (object.collection != collection || (ownerId && object.userId != *ownerId)) {
            continue;
        }
        // Without an owner the listing shows public objects only, as the server does.
        if (!ownerId && object.permissionRead != 2) {
            // This hides even the caller's own private objects; to list those, the caller must
            // name itself as the owner.
            continue;
        }
        if (CanRead(object, callerUserId)) {
            visible.push_back(&object);
        }
    }
    StorageList list;
    // A start beyond the end skips the loop and gives an empty page without a cursor.
    for (std::size_t i = start; i < visible.size() && list.objects.size() < static_cast<std::size_t>(limit);
         ++i) {
        list.objects.push_back(*visible[i]);
    }
    // The cursor is the offset of the next page. With 25 visible objects and a limit of 10, the
    // first page returns "10" encoded, the second "20", and the third, holding 5, returns none.
    const std::size_t next = start + list.objects.size();
    if (next < visible.size()) {
        list.cursor = Engine::Base64::UrlEncode(std::to_string(next));
    }
    return list;
}

// Stores for any owner, skipping the write permission and version checks that Write makes. A value
// that is not a JSON object throws instead of returning an ApiError, so callers must be ready for
// the exception.
void StorageEngine::WriteAsServer(const std::string& ownerId, const std::string& collection,
                                  const std::string& key, const std::string& value, int permissionRead,
                                  int permissionWrite) {
    const auto normalised = NormaliseObject(value);
    if (!normalised) {
        throw std::invalid_argument("storage value must be a JSON object");
    }
    const Address address{collection, key, ownerId};
    const std::int64_t now = Encoding::NowUnixMicros();
    const auto existing = objects.find(address);
    StorageObject object;
    object.collection = collection;
    object.key = key;
    object.userId = ownerId;
    object.value = *normalised;
    object.version = Encoding::Md5Hex(*normalised);
    object.permissionRead = permissionRead;
    object.permissionWrite = permissionWrite;
    // As in Write, replacing keeps the creation time and moves only the update time.
    object.createTime = existing != objects.end() ? existing->second.createTime : now;
    object.updateTime = now;
    objects[address] = object;
}

// Permission 2 lets anyone read and 1 only the owner. With 0 even the owner is refused, so such an
// object shows up in neither Read nor List.
bool StorageEngine::CanRead(const StorageObject& object, const std::string& callerUserId) {
    if (object.permissionRead == 2) {
        return true;
    }
    return object.permissionRead == 1 && object.userId == callerUserId;
}

}  // namespace Devserver::Nakama
