/*
 * Reads and writes storage objects over HTTP with JSON bodies. The public methods build the body
 * and the authorization at once, then hand them to a coroutine that sends them to /v2/storage, by
 * POST for a read and PUT for a write, and parses the reply. Reads are parsed strictly, so a
 * malformed object fails the call, while missing fields in write acknowledgements are tolerated.
 * No state changes between calls; the HTTP object is shared by pointer.
 */
#include "engine/net/NakamaStorage.h"

#include "engine/net/NakamaJson.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace Engine::Net {
namespace {

using NakamaJson::Integer;
using NakamaJson::Member;
using NakamaJson::Text;

// Parses without JSON exceptions, so broken text and valid JSON that is no object end in the same
// runtime_error. The word in what, such as "storage read", tells the two callers apart in its
// message.
nlohmann::json ParseReply(const std::string& text, const char* what) {
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (!reply.is_object()) {
        throw std::runtime_error(std::string("Unreadable ") + what + " reply from the game server");
    }
    return reply;
}

// A field the server may leave out (it omits defaults) but that must have its type when present.
std::string StrictText(const nlohmann::json& item, const char* key) {
    const auto found = item.find(key);
    if (found == item.end()) {
        return {};
    }
    if (!found->is_string()) {
        throw std::runtime_error(std::string("Malformed storage object: \"") + key + "\" is not a string");
    }
    return found->get<std::string>();
}

// Missing gives 0, as StrictText gives an empty string. A present value must be a JSON integer: 1
// passes, while 1.0 and "1" throw.
int StrictInteger(const nlohmann::json& item, const char* key) {
    const auto found = item.find(key);
    if (found == item.end()) {
        return 0;
    }
    if (!found->is_number_integer()) {
        throw std::runtime_error(std::string("Malformed storage object: \"") + key + "\" is not an integer");
    }
    return Integer(item, key);
}

// A read reply whose shape is wrong is a failed read, never "nothing stored": only a reply without
// "objects" or with an empty list says that. Every object must be an object with a string value.
NakamaStorageObject ReadObject(const nlohmann::json& item) {
    if (!item.is_object()) {
        throw std::runtime_error("Malformed storage object in the read reply");
    }
    NakamaStorageObject object;
    object.collection = StrictText(item, "collection");
    object.key = StrictText(item, "key");
    object.userId = StrictText(item, "user_id");
    // Tested separately because StrictText turns a missing field into an empty string, which here
    // would pass for a stored empty value.
    if (!item.contains("value")) {
        throw std::runtime_error("Malformed storage object: no value");
    }
    object.value = StrictText(item, "value");
    object.version = StrictText(item, "version");
    object.permissionRead = StrictInteger(item, "permission_read");
    object.permissionWrite = StrictInteger(item, "permission_write");
    object.createTime = StrictText(item, "create_time");
    object.updateTime = StrictText(item, "update_time");
    return object;
}

// All or nothing: one malformed object throws and the objects already read are discarded, so a
// caller does not take a partial list for the full one.
Async::Task<std::vector<NakamaStorageObject>> Read(std::shared_ptr<const NakamaHttp> http,
                                                   std::string authorization, std::string body) {
    const std::string text =
        co_await http->SendAsync("POST", "/v2/storage", std::move(body), std::move(authorization));
    const nlohmann::json reply = ParseReply(text, "storage read");
    std::vector<NakamaStorageObject> objects;
    // Without "objects" the loop is skipped and the result is an empty list, which means that
    // nothing was found.
    if (const auto list = reply.find("objects"); list != reply.end()) {
        if (!list->is_array()) {
            throw std::runtime_error("Malformed storage read reply: \"objects\" is not a list");
        }
        for (const nlohmann::json& item : *list) {
            objects.push_back(ReadObject(item));
        }
    }
    co_return objects;
}

Async::Task<std::vector<NakamaStorageObjectAck>> Write(std::shared_ptr<const NakamaHttp> http,
                                                       std::string authorization, std::string body) {
    const std::string text =
        co_await http->SendAsync("PUT", "/v2/storage", std::move(body), std::move(authorization));
    const nlohmann::json reply = ParseReply(text, "storage write");
    std::vector<NakamaStorageObjectAck> acks;
    // Unlike in Read, a missing or wrongly typed "acks" gives an empty list and no exception, so
    // the number of acknowledgements can be smaller than the number of objects sent.
    if (const nlohmann::json* list = Member(reply, "acks"); list && list->is_array()) {
        for (const nlohmann::json& item : *list) {
            NakamaStorageObjectAck ack;
            ack.collection = Text(item, "collection");
            ack.key = Text(item, "key");
            ack.version = Text(item, "version");
            ack.userId = Text(item, "user_id");
            ack.createTime = Text(item, "create_time");
            ack.updateTime = Text(item, "update_time");
            acks.push_back(std::move(ack));
        }
    }
    co_return acks;
}

}  // namespace

NakamaStorage::NakamaStorage(std::shared_ptr<const NakamaHttp> storageHttp) : http(std::move(storageHttp)) {}

Async::Task<std::vector<NakamaStorageObject>> NakamaStorage::ReadObjectsAsync(
    NakamaSession session, std::vector<NakamaStorageObjectId> ids) const {
    nlohmann::json list = nlohmann::json::array();
    for (const NakamaStorageObjectId& id : ids) {
        nlohmann::json item = {{"collection", id.collection}, {"key", id.key}};
        // The owner is sent only when one is given, so an id without a user goes out as just
        // collection and key.
        if (!id.userId.empty()) {
            item["user_id"] = id.userId;
        }
        list.push_back(std::move(item));
    }
    const nlohmann::json body = {{"object_ids", std::move(list)}};
    std::string text;
    // Dump can throw, and this method is no coroutine: the exception is turned into a failed task,
    // so a caller sees it at the same place as a failed request.
    try {
        text = NakamaJson::Dump(body);
    } catch (...) {
        return Async::Task<std::vector<NakamaStorageObject>>::FromException(std::current_exception());
    }
    // The header text is made from the session before the request starts, so later changes to the
    // caller's session do not affect it. The coroutine gets its own shared_ptr to http and can
    // outlive this NakamaStorage.
    return Read(http, NakamaHttp::BearerAuthorization(session), std::move(text));
}

Async::Task<std::vector<NakamaStorageObjectAck>> NakamaStorage::WriteObjectsAsync(
    NakamaSession session, std::vector<NakamaStorageObjectWrite> objects) const {
    nlohmann::json list = nlohmann::json::array();
    for (const NakamaStorageObjectWrite& object : objects) {
        // Both permissions are written out even when they are 0, so the request states them and
        // does not rely on a default of the server.
        nlohmann::json item = {{"collection", object.collection},
                               {"key", object.key},
                               {"value", object.value},
                               {"permission_read", object.permissionRead},
                               {"permission_write", object.permissionWrite}};
        // An empty version is left out, so the write carries a version only when the caller gave
        // one.
        if (!object.version.empty()) {
            item["version"] = object.version;
        }
        list.push_back(std::move(item));
    }
    // A write lists its items under "objects", a read under "object_ids"; both go to the same
    // path.
    const nlohmann::json body = {{"objects", std::move(list)}};
    std::string text;
    try {
        text = NakamaJson::Dump(body);
    } catch (...) {
        return Async::Task<std::vector<NakamaStorageObjectAck>>::FromException(std::current_exception());
    }
    return Write(http, NakamaHttp::BearerAuthorization(session), std::move(text));
}

}  // namespace Engine::Net
