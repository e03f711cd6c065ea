/*
 * Turns one HTTP request into one HttpReply. HandleHttpRequest splits the target with ParseTarget,
 * matches path and method, and hands over to one handler. The account routes check the server key,
 * the RPC route takes an HTTP key or a session token, and the storage routes share one session
 * token check whose user id is passed on. Handlers validate step by step, the first failed check
 * becoming the reply, and then work on the accounts, tokens, storage or RPCs behind the shared
 * ServerContext. Replies with several fields use ordered_json, so the fields go out in the order
 * written here.
 */
#include "devserver/gameserver/HttpApi.h"

#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/RpcFunctions.h"
#include "devserver/gameserver/ServerContext.h"
#include "engine/core/Base64.h"
#include "engine/core/Text.h"
#include "engine/core/Uuid.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Devserver::Nakama {
namespace {

namespace http = boost::beast::http;
using Json = nlohmann::json;
using Ordered = nlohmann::ordered_json;
using Request = http::request<http::string_body>;

// Gateway errors: {"code","message"}.
HttpReply GatewayError(int code, const std::string& message) {
    // The body carries the gRPC code, while the status line gets the HTTP status derived from it.
    return HttpReply{HttpStatusFromCode(code), Ordered{{"code", code}, {"message", message}}.dump()};
}
HttpReply GatewayError(const ApiError& error) {
    return GatewayError(error.code, error.message);
}

// The RPC route writes its errors by hand: {"error","message","code"}.
HttpReply RpcError(int code, const std::string& message) {
    return HttpReply{HttpStatusFromCode(code),
                     Ordered{{"error", message}, {"message", message}, {"code", code}}.dump()};
}

std::string Header(const Request& request, http::field field) {
    // A missing header reads as empty text, so callers treat absent and empty alike.
    const auto found = request.find(field);
    return found == request.end() ? std::string{} : std::string(found->value());
}

// The user name of "Authorization: Basic base64(name:password)", or nullopt when the header is not Basic.
std::optional<std::string> BasicUser(const std::string& header) {
    constexpr std::string_view PREFIX = "Basic ";
    // The scheme matches in any case, so "basic " works too; BearerToken is stricter.
    if (!Engine::Text::StartsWithIgnoreCase(header, PREFIX)) {
        return std::nullopt;
    }
    const auto decoded = Engine::Base64::DecodeToString(std::string_view(header).substr(PREFIX.size()));
    if (!decoded) {
        return std::nullopt;
    }
    // Only the first colon splits: "key:a:b" gives "key", and so does "key:". Text without a colon
    // is refused, and the password is not looked at.
    const auto colon = decoded->find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    return decoded->substr(0, colon);
}

std::optional<std::string> BearerToken(const std::string& header) {
    constexpr std::string_view PREFIX = "Bearer ";
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. The case must be exact, and "Bearer " alone yields an empty token for the verifier to
    // judge.
    if (header.rfind(PREFIX, 0) != 0) {
        return std::nullopt;
    }
    return header.substr(PREFIX.size());
}

// Go's strconv.ParseBool.
std::optional<bool> ParseBool(const std::string& text) {
    // Only these spellings count: "tRUE", "yes" and empty text end in nullopt, which the caller
    // answers with an error.
    if (text == "1" || text == "t" || text == "T" || text == "true" || text == "TRUE" || text == "True") {
        return true;
    }
    if (text == "0" || text == "f" || text == "F" || text == "false" || text == "FALSE" || text == "False") {
        return false;
    }
    return std::nullopt;
}

// A field by its proto name or its lowerCamelCase name; null counts as absent.
const Json* Field(const Json& object, const char* snake, const char* camel) {
    // A null under the first name does not hide the second: {"object_ids":null,"objectIds":[]}
    // gives the array. The returned pointer leads into object, which must outlive it.
    for (const char* name : {snake, camel}) {
        const auto found = object.find(name);
        if (found != object.end() && !found->is_null()) {
            return &*found;
        }
    }
    return nullptr;
}

// The body as a JSON object; an empty body reads as {}.
std::optional<Json> ObjectBody(const Request& request) {
    if (request.body().empty()) {
        return Json::object();
    }
    // With exceptions turned off, broken JSON parses to a discarded value. That is no object, so
    // it ends in nullopt just as a valid [1] does.
    auto parsed = Json::parse(request.body(), nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// An absent field gives an empty map, while nullopt is kept for a wrong shape. One bad value
// rejects the whole map: {"a":"1","b":2} gives nullopt, not a map with just "a".
std::optional<std::map<std::string, std::string>> StringMap(const Json* value) {
    std::map<std::string, std::string> map;
    if (value == nullptr) {
        return map;
    }
    if (!value->is_object()) {
        return std::nullopt;
    }
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!it.value().is_string()) {
            return std::nullopt;
        }
        map[it.key()] = it.value().get<std::string>();
    }
    return map;
}

HttpReply SessionReply(const TokenPair& pair, bool created) {
    Ordered body = Ordered::object();
    // Left out rather than sent as false, so a client must read a missing "created" as an existing
    // account.
    if (created) {
        body["created"] = true;
    }
    body["token"] = pair.token;
    body["refresh_token"] = pair.refreshToken;
    return HttpReply{200, body.dump()};
}

// An empty result means the key was accepted; otherwise it holds the reply to send.
std::optional<HttpReply> CheckServerKey(const ServerContext& context, const Request& request) {
    const std::string header = Header(request, http::field::authorization);
    if (header.empty()) {
        return GatewayError(GrpcCode::UNAUTHENTICATED, "Server key required");
    }
    const auto user = BasicUser(header);
    // Another scheme, broken base64 and a wrong key all get the same answer.
    if (!user || !Encoding::ConstantTimeEquals(*user, context.settings.serverKey)) {
        return GatewayError(GrpcCode::UNAUTHENTICATED, "Server key invalid");
    }
    return std::nullopt;
}

HttpReply AuthenticateDevice(ServerContext& context, const Request& request, const RequestTarget& target) {
    if (auto refused = CheckServerKey(context, request)) {
        return *refused;
    }
    // Comes after the key check, so a wrong key is still reported as such while this hook is set.
    if (context.refuseAuthentication) {
        return GatewayError(GrpcCode::UNAUTHENTICATED, "Authentication refused");
    }
    // An absent parameter allows a new account and "create=false" forbids it. "create=" is an
    // error, because ParseBool has no reading for empty text.
    bool create = true;
    if (const auto found = target.query.find("create"); found != target.query.end()) {
        const auto parsed = ParseBool(found->second);
        if (!parsed) {
            return GatewayError(GrpcCode::INVALID_ARGUMENT, "bad value for query parameter create");
        }
        create = *parsed;
    }
    std::optional<std::string> username;
    // "username=" passes an empty name on, which differs from the nullopt of an absent parameter.
    if (const auto found = target.query.find("username"); found != target.query.end()) {
        username = found->second;
    }
    const auto body = ObjectBody(request);
    if (!body) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid request body: a JSON object is expected");
    }
    const Json* id = Field(*body, "id", "id");
    // Only the type is checked here; an absent id goes on as empty text, for AuthenticateDevice to
    // judge.
    if (id != nullptr && !id->is_string()) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid value for string type: id");
    }
    const auto vars = StringMap(Field(*body, "vars", "vars"));
    if (!vars) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid value for map field: vars");
    }
    const auto result =
        context.accounts.AuthenticateDevice(id ? id->get<std::string>() : "", create, username);
    if (const auto* error = std::get_if<ApiError>(&result)) {
        return GatewayError(*error);
    }
    const auto& login = std::get<DeviceLogin>(result);
    // The vars travel with the tokens: RefreshSession takes them from the refresh token's claims
    // when its request names none.
    return SessionReply(context.tokens.Issue(login.account.userId, login.account.username, *vars),
                        login.created);
}

HttpReply RefreshSession(ServerContext& context, const Request& request) {
    if (auto refused = CheckServerKey(context, request)) {
        return *refused;
    }
    const auto body = ObjectBody(request);
    if (!body) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid request body: a JSON object is expected");
    }
    const Json* token = Field(*body, "token", "token");
    // The order matters: get<std::string>() throws on a value that is not a string, so the type is
    // tested first.
    if (token == nullptr || !token->is_string() || token->get<std::string>().empty()) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "Refresh token is required.");
    }
    const auto claims = context.tokens.VerifyRefresh(token->get<std::string>());
    // A valid token is not enough, as its user must still be known to accounts. Both failures get
    // the same answer.
    if (!claims || !context.accounts.FindUser(claims->userId)) {
        return GatewayError(GrpcCode::UNAUTHENTICATED, "Refresh token invalid or expired.");
    }
    const Json* varsField = Field(*body, "vars", "vars");
    // Vars in the request replace the old ones as a whole. With {"a":"1","b":"2"} in the token and
    // {"a":"3"} in the body, "b" is gone from the new pair.
    const auto vars = varsField != nullptr ? StringMap(varsField) : claims->vars;
    if (!vars) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid value for map field: vars");
    }
    // The old token's id is handed to Issue, unlike at login. The false keeps "created" out of the
    // reply.
    return SessionReply(context.tokens.Issue(claims->userId, claims->username, *vars, claims->tokenId),
                        false);
}

// Go's encoding/json message for a non-string body of a double-encoded RPC.
std::string UnmarshalMessage(const std::string& body) {
    // Rpc calls this only for a body that did not parse to a JSON string, so a string needs no
    // case below. The body {"a":1} gives "json: cannot unmarshal object into Go value of type
    // string", and null falls through to "value".
    const auto parsed = Json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        return "invalid character looking for beginning of value";
    }
    const char* type = parsed.is_object()    ? "object"
                       : parsed.is_array()   ? "array"
                       : parsed.is_number()  ? "number"
                       : parsed.is_boolean() ? "bool"
                                             : "value";
    return std::string("json: cannot unmarshal ") + type + " into Go value of type string";
}

HttpReply Rpc(ServerContext& context, const Request& request, const RequestTarget& target) {
    // Ids are lowered, so "/v2/rpc/Get_Config" calls "get_config". The router has already made
    // sure of the prefix and at least one character after it.
    const std::string id =
        Engine::Text::ToLower(std::string_view(target.path).substr(std::string_view("/v2/rpc/").size()));

    // Stays without a user for calls made with the HTTP key; only a session token fills it in.
    RpcCaller caller;
    const std::string authorization = Header(request, http::field::authorization);
    // The query key goes before the header, so a wrong http_key is refused even beside a valid
    // bearer token. An empty http_key counts as absent.
    if (const auto key = target.query.find("http_key"); key != target.query.end() && !key->second.empty()) {
        if (!Encoding::ConstantTimeEquals(key->second, context.settings.httpKey)) {
            return RpcError(GrpcCode::UNAUTHENTICATED, "HTTP key invalid");
        }
    } else if (!authorization.empty()) {
        // The Basic user name is compared with the HTTP key here, not with the server key of the
        // account routes. A Basic header that cannot be decoded falls to the token branch and ends
        // as "Auth token invalid".
        if (const auto basicUser = BasicUser(authorization)) {
            if (!Encoding::ConstantTimeEquals(*basicUser, context.settings.httpKey)) {
                return RpcError(GrpcCode::UNAUTHENTICATED, "HTTP key invalid");
            }
        } else {
            const auto token = BearerToken(authorization);
            const auto claims = token ? context.tokens.VerifySession(*token) : std::nullopt;
            if (!claims) {
                return RpcError(GrpcCode::UNAUTHENTICATED, "Auth token invalid");
            }
            caller.userId = claims->userId;
            caller.username = claims->username;
        }
    } else {
        return RpcError(GrpcCode::UNAUTHENTICATED, "Auth token or HTTP key required");
    }

    // Only the presence of the parameter counts, so "unwrap=false" unwraps as well.
    const bool unwrap = target.query.count("unwrap") != 0;
    std::string payload;
    // A GET leaves the payload empty, and so does an empty POST body. Without unwrap the body must
    // be a JSON string whose text is the payload: "{\"a\":1}", quotes included, becomes {"a":1}.
    if (request.method() == http::verb::post) {
        if (unwrap) {
            payload = request.body();
        } else if (!request.body().empty()) {
            const auto parsed = Json::parse(request.body(), nullptr, false);
            if (!parsed.is_string()) {
                return RpcError(GrpcCode::INVALID_ARGUMENT, UnmarshalMessage(request.body()));
            }
            payload = parsed.get<std::string>();
        }
    }

    const RpcResult result = CallRpc(context, id, caller, payload);
    if (!result.found) {
        return RpcError(GrpcCode::NOT_FOUND, "RPC function not found");
    }
    if (result.error) {
        // An error raised by the function itself has an empty object under "error", where RpcError
        // puts the message text.
        return HttpReply{HttpStatusFromCode(result.error->code), Ordered{{"code", result.error->code},
                                                                         {"error", Ordered::object()},
                                                                         {"message", result.error->message}}
                                                                     .dump()};
    }
    if (unwrap) {
        // The raw payload goes back under the content type the request came with, since the
        // function names none.
        const std::string contentType = Header(request, http::field::content_type);
        return HttpReply{200, result.payload, contentType.empty() ? "text/plain" : contentType};
    }
    // Here the payload is escaped as a string, so {"a":1} arrives as {"payload":"{\"a\":1}"} and
    // the client has to parse twice.
    return HttpReply{200, Json{{"payload", result.payload}}.dump()};
}

Ordered ObjectJson(const StorageObject& object) {
    Ordered json{{"collection", object.collection},
                 {"key", object.key},
                 {"user_id", object.userId},
                 {"value", object.value},
                 {"version", object.version}};
    // Zero permissions are left out, so a client must read a missing one as 0.
    if (object.permissionRead != 0) {
        json["permission_read"] = object.permissionRead;
    }
    if (object.permissionWrite != 0) {
        json["permission_write"] = object.permissionWrite;
    }
    json["create_time"] = Encoding::Rfc3339(object.createTime);
    json["update_time"] = Encoding::Rfc3339(object.updateTime);
    return json;
}

// A wrapper-typed permission: a plain integer; the object form is rejected. An absent field leaves
// `out` empty; false only when the field is present and not an integer.
bool ReadPermission(const Json& object, const char* snake, const char* camel, std::optional<int>& out) {
    const Json* value = Field(object, snake, camel);
    if (value == nullptr) {
        out.reset();
        return true;
    }
    // A number written as 2.0 counts as floating point and is refused, and so is "2" in quotes.
    if (!value->is_number_integer()) {
        return false;
    }
    out = value->get<int>();
    return true;
}

HttpReply WriteStorage(ServerContext& context, const std::string& userId, const Request& request) {
    const auto body = ObjectBody(request);
    if (!body) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid request body: a JSON object is expected");
    }
    // Entries are gathered first and stored by one call, so a malformed entry late in the list
    // rejects the request before anything is written.
    std::vector<StorageWrite> writes;
    if (const Json* objects = Field(*body, "objects", "objects")) {
        if (!objects->is_array()) {
            return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid value for list field: objects");
        }
        for (const Json& object : *objects) {
            if (!object.is_object()) {
                return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid value for message field: objects");
            }
            StorageWrite write;
            // Runs the same type check over four string fields by pairing each name with a pointer
            // to its member. The name is passed twice because it has no separate camel case form.
            // An absent field keeps the member's default.
            for (auto [target, snake] :
                 {std::pair{&write.collection, "collection"}, std::pair{&write.key, "key"},
                  std::pair{&write.value, "value"}, std::pair{&write.version, "version"}}) {
                const Json* value = Field(object, snake, snake);
                if (value != nullptr && !value->is_string()) {
                    return GatewayError(GrpcCode::INVALID_ARGUMENT,
                                        std::string("proto: invalid value for string type: ") + snake);
                }
                if (value != nullptr) {
                    *target = value->get<std::string>();
                }
            }
            if (!ReadPermission(object, "permission_read", "permissionRead", write.permissionRead) ||
                !ReadPermission(object, "permission_write", "permissionWrite", write.permissionWrite)) {
                return GatewayError(GrpcCode::INVALID_ARGUMENT, "proto: invalid value for int32 type");
            }
            writes.push_back(std::move(write));
        }
    }
    // A missing list and an empty one both end here, without a call to storage.
    if (writes.empty()) {
        return HttpReply{200, "{}"};
    }
    // An entry's own "user_id" is not read; the owner passed on is the user of the session token.
    const auto result = context.storage.Write(userId, writes);
    if (const auto* error = std::get_if<ApiError>(&result)) {
        return GatewayError(*error);
    }
    Ordered acks = Ordered::array();
    // The acknowledgements leave out value and permissions, which the client has just sent.
    for (const StorageObject& object : std::get<std::vector<StorageObject>>(result)) {
        acks.push_back(Ordered{{"collection", object.collection},
                               {"key", object.key},
                               {"version", object.version},
                               {"user_id", object.userId},
                               {"create_time", Encoding::Rfc3339(object.createTime)},
                               {"update_time", Encoding::Rfc3339(object.updateTime)}});
    }
    return HttpReply{200, Ordered{{"acks", acks}}.dump()};
}

HttpReply ReadStorage(ServerContext& context, const std::string& userId, const Request& request) {
    const auto body = ObjectBody(request);
    if (!body) {
        return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid request body: a JSON object is expected");
    }
    std::vector<StorageObjectId> ids;
    if (const Json* objectIds = Field(*body, "object_ids", "objectIds")) {
        if (!objectIds->is_array()) {
            return GatewayError(GrpcCode::INVALID_ARGUMENT, "invalid value for list field: object_ids");
        }
        for (const Json& entry : *objectIds) {
            if (!entry.is_object()) {
                return GatewayError(GrpcCode::INVALID_ARGUMENT,
                                    "invalid value for message field: object_ids");
            }
            StorageObjectId id;
            // The same pointer table as in WriteStorage, with a third column because "user_id"
            // also arrives as "userId".
            for (auto [target, snake, camel] :
                 {std::tuple{&id.collection, "collection", "collection"}, std::tuple{&id.key, "key", "key"},
                  std::tuple{&id.userId, "user_id", "userId"}}) {
                const Json* value = Field(entry, snake, camel);
                if (value != nullptr && !value->is_string()) {
                    return GatewayError(GrpcCode::INVALID_ARGUMENT,
                                        std::string("proto: invalid value for string type: ") + snake);
                }
                if (value != nullptr) {
                    *target = value->get<std::string>();
                }
            }
            // One entry without collection or key fails the whole read, before storage is asked
            // for anything.
            if (id.collection.empty() || id.key.empty()) {
                return GatewayError(GrpcCode::INVALID_ARGUMENT,
                                    "Invalid collection or key value supplied. They must be set.");
            }
            // No owner named means the system user, never the caller.
            if (id.userId.empty()) {
                id.userId = std::string(Engine::Uuid::NIL);
            } else if (!Engine::Uuid::IsValid(id.userId)) {
                return GatewayError(GrpcCode::INVALID_ARGUMENT,
                                    "Invalid user ID - make sure user ID is a valid UUID.");
            }
            // Lowering makes an id sent in capitals name the same owner as its lower case form.
            id.userId = Engine::Text::ToLower(id.userId);
            ids.push_back(std::move(id));
        }
    }
    const auto objects = context.storage.Read(userId, ids);
    // An empty result leaves the field out instead of sending an empty array, so clients must
    // accept a reply without "objects".
    if (objects.empty()) {
        return HttpReply{200, "{}"};
    }
    Ordered list = Ordered::array();
    for (const StorageObject& object : objects) {
        list.push_back(ObjectJson(object));
    }
    return HttpReply{200, Ordered{{"objects", list}}.dump()};
}

HttpReply ListStorage(ServerContext& context, const std::string& userId, const RequestTarget& target) {
    // The path is already decoded, and the router allows just one segment here:
    // "/v2/storage/saves" gives "saves".
    const std::string collection = target.path.substr(std::string_view("/v2/storage/").size());
    std::optional<std::string> owner;
    // "user_id=" counts as no owner, which reaches List as nullopt.
    if (const auto found = target.query.find("user_id");
        found != target.query.end() && !found->second.empty()) {
        if (!Engine::Uuid::IsValid(found->second)) {
            return GatewayError(GrpcCode::INVALID_ARGUMENT,
                                "Invalid user ID - make sure user ID is a valid UUID.");
        }
        owner = found->second;
    }
    int limit = 100;
    if (const auto found = target.query.find("limit"); found != target.query.end()) {
        try {
            // stoi throws for text that does not begin with a number, for empty text and for
            // values beyond int; all three get the same answer.
            limit = std::stoi(found->second);
        } catch (const std::exception&) {
            return GatewayError(GrpcCode::INVALID_ARGUMENT, "bad value for query parameter limit");
        }
    }
    const auto cursor = target.query.find("cursor");
    const auto result = context.storage.List(userId, collection, owner, limit,
                                             cursor == target.query.end() ? "" : cursor->second);
    if (const auto* error = std::get_if<ApiError>(&result)) {
        return GatewayError(*error);
    }
    const auto& list = std::get<StorageList>(result);
    Ordered body = Ordered::object();
    // With nothing found and no further page, the reply is a plain {}.
    if (!list.objects.empty()) {
        body["objects"] = Ordered::array();
        for (const StorageObject& object : list.objects) {
            body["objects"].push_back(ObjectJson(object));
        }
    }
    if (!list.cursor.empty()) {
        body["cursor"] = list.cursor;
    }
    return HttpReply{200, body.dump()};
}

}  // namespace

RequestTarget ParseTarget(std::string_view target) {
    RequestTarget parsed;
    const auto question = target.find('?');
    // Without a question mark the position is npos, and substr then takes the whole target.
    const std::string_view path = target.substr(0, question);
    // Decoded after the split, so an escaped "%3F" in the path does not start the query. A path
    // with a broken escape is kept as it came.
    parsed.path = Encoding::PercentDecode(path).value_or(std::string(path));
    if (question == std::string_view::npos) {
        return parsed;
    }
    std::string_view query = target.substr(question + 1);
    // Takes one pair off the front per round; the last pair has no "&" and leaves the view empty,
    // which ends the loop. "a=1&&b" gives "a" the value "1" and "b" an empty one, the gap between
    // them being skipped.
    while (!query.empty()) {
        const auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        const auto equals = pair.find('=');
        auto decode = [](std::string_view text) {
            // Plus signs must be replaced before the escapes are decoded: "a+b%2Bc" becomes "a
            // b+c", while the other order would turn the escaped plus into a space as well.
            std::string spaced(text);
            std::replace(spaced.begin(), spaced.end(), '+', ' ');
            return Encoding::PercentDecode(spaced).value_or(spaced);
        };
        // Splitting at the first "=" before decoding keeps later and escaped ones in the value:
        // "k=a%3Db=c" gives "k" the value "a=b=c".
        const std::string key = decode(pair.substr(0, equals));
        const std::string value =
            equals == std::string_view::npos ? std::string{} : decode(pair.substr(equals + 1));
        parsed.query.emplace(key, value);  // the first value of a repeated key counts
    }
    return parsed;
}

HttpReply HandleHttpRequest(ServerContext& context, const Request& request) {
    const RequestTarget target =
        ParseTarget(std::string_view(request.target().data(), request.target().size()));
    const http::verb method = request.method();
    // Each route needs both path and method. A known path with another method, such as GET on the
    // refresh route, gets no answer of its own and ends in "Not Found".
    if (target.path == "/healthcheck" && method == http::verb::get) {
        return HttpReply{200, "{}"};
    }
    if (target.path == "/v2/account/authenticate/device" && method == http::verb::post) {
        return AuthenticateDevice(context, request, target);
    }
    if (target.path == "/v2/account/session/refresh" && method == http::verb::post) {
        return RefreshSession(context, request);
    }
    // 8 is the length of "/v2/rpc/", so the bare prefix without a function id is not an RPC.
    if (target.path.rfind("/v2/rpc/", 0) == 0 && target.path.size() > 8 &&
        (method == http::verb::post || method == http::verb::get)) {
        return Rpc(context, request, target);
    }
    // PUT and POST share this path: PUT writes objects and POST reads them, as the last return
    // decides.
    const bool storageRoot =
        target.path == "/v2/storage" && (method == http::verb::put || method == http::verb::post);
    // 12 is the length of "/v2/storage/". The rest must be one non-empty segment, so
    // "/v2/storage/saves/x" is not found. The decoded path is tested, so an escaped slash counts
    // too.
    const bool storageList = target.path.rfind("/v2/storage/", 0) == 0 && target.path.size() > 12 &&
                             target.path.find('/', 12) == std::string::npos && method == http::verb::get;
    // Decided before the token is looked at, so an unknown path answers "Not Found" even without
    // one.
    if (!storageRoot && !storageList) {
        return GatewayError(GrpcCode::NOT_FOUND, "Not Found");
    }
    const auto token = BearerToken(Header(request, http::field::authorization));
    // A missing header and one of another scheme both count as no token; a token that fails
    // verification gets the other message below.
    if (!token) {
        return GatewayError(GrpcCode::UNAUTHENTICATED, "Auth token required");
    }
    const auto claims = context.tokens.VerifySession(*token);
    if (!claims) {
        return GatewayError(GrpcCode::UNAUTHENTICATED, "Auth token invalid");
    }
    // All three storage handlers get the user id from the verified claims, never from the request
    // body or query.
    if (storageList) {
        return ListStorage(context, claims->userId, target);
    }
    return method == http::verb::put ? WriteStorage(context, claims->userId, request)
                                     : ReadStorage(context, claims->userId, request);
}

}  // namespace Devserver::Nakama
