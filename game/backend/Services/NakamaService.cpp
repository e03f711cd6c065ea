/*
 * Signs the device in to the game server over HTTP and uses that session for RPC calls, stored
 * player objects and a match socket. The constructor builds the client and the session keeper, and
 * AuthenticateAsync then fills the session that the RPC and storage calls need; before they go
 * out, RenewSessionIfDueAsync renews a token close to its end. JoinMatchAsync needs no such
 * preparation, since it creates whichever of client, session and socket is absent. LoadDataAsync
 * and SaveDataAsync share storageVersions, so a read or write of an object makes the next write to
 * it conditional. Storage failures are thrown, while the RPC methods turn theirs into return
 * values.
 */
#include "game/backend/Services/NakamaService.h"

#include "engine/core/Uuid.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NakamaApiError.h"
#include "engine/platform/Preferences.h"
#include "game/backend/Interfaces/Models/ModelJson.h"
#include "game/core/Endpoints/BackendConfig.h"
#include "game/core/Endpoints/NakamaConfig.h"
#include "game/core/Logging/GameLogger.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/match/Protocol/OpCodes.h"
#include "game/match/interfaces/IClientInputEncoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <random>
#include <stdexcept>

namespace Services {
namespace {

using Interfaces::NakamaStorageError;
using Logging::Logger;

constexpr const char* NO_CLIENT_OR_SESSION = "Клиент или сессия не инициализированы";

// The RPC failure text: {"success":false,"error":message[,"code":status]}.
std::string RpcErrorText(const std::string& message, std::optional<int> statusCode) {
    // The ordered type keeps the keys as inserted, so ("not found", 404) gives
    // {"success":false,"error":"not found","code":404}.
    nlohmann::ordered_json error = nlohmann::ordered_json::object();
    error["success"] = false;
    error["error"] = message;
    if (statusCode) {
        error["code"] = *statusCode;
    }
    // The replace handler swaps invalid UTF-8 in the message for a replacement character; the
    // default handler would throw here, while a failure is already being reported.
    return error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<Network::MatchData> ReadMatchArray(const nlohmann::json& list) {
    // Iterating a JSON object would walk its values and a scalar would count as one element, so
    // anything but an array is turned away before the loop.
    if (!list.is_array()) {
        Models::ModelJson::ThrowWrongType(list, "matches", "array");
    }
    std::vector<Network::MatchData> matches;
    for (const nlohmann::json& element : list) {
        Network::MatchData match;
        // A null element still yields a default MatchData, so the result has as many entries as
        // the array: [null, {...}] gives two.
        if (!element.is_null()) {
            from_json(element, match);
        }
        matches.push_back(std::move(match));
    }
    return matches;
}

// The reply of "get_available_matches": a JSON array of matches, or a MatchesResponse object.
std::vector<Network::MatchData> ReadMatches(const std::string& payload) {
    // Malformed text throws here; GetAvailableMatchesAsync catches it and answers with an empty
    // list.
    const nlohmann::json json = nlohmann::json::parse(payload);
    // The lambda takes unsigned char because std::isspace is undefined for negative values, which
    // plain char can give for non-ASCII bytes.
    const auto firstText = std::find_if_not(payload.begin(), payload.end(),
                                            [](unsigned char c) { return std::isspace(c) != 0; });
    if (firstText != payload.end() && *firstText == '[') {
        return ReadMatchArray(json);
    }
    Models::ModelJson::RequireObject(json, "match list");
    NakamaService::MatchesResponse response;
    // An object without the key leaves Matches empty, so {} reads as no matches and not as an
    // error.
    if (const nlohmann::json* list = Models::ModelJson::Find(json, "matches")) {
        response.Matches = ReadMatchArray(*list);
    }
    return response.Matches;
}

}  // namespace

NakamaService::NakamaService(std::shared_ptr<Logging::ILogger> logger,
                             std::shared_ptr<const Network::IClientInputEncoder> encoder)
    : NakamaService(std::move(logger), std::make_shared<Engine::Net::HttpClient>(), {}, std::move(encoder)) {}

// The client is built in the body, after transport and sessionDef have been set, because
// InitializeClient reads both. An exception from it leaves the constructor, so no service exists
// without a client.
NakamaService::NakamaService(std::shared_ptr<Logging::ILogger> logger,
                             std::shared_ptr<Engine::Net::IHttpTransport> httpTransport,
                             Engine::Net::NakamaSessionKeeperDef keeperDef,
                             std::shared_ptr<const Network::IClientInputEncoder> encoder)
    : transport(std::move(httpTransport)),
      sessionDef(std::move(keeperDef)),
      gameLogger(logger ? std::move(logger) : std::make_shared<Logging::GameLogger>()),
      inputEncoder(std::move(encoder)) {
    InitializeClient();
}

NakamaService::~NakamaService() = default;

// Expiry is judged by the keeper's clock. An expired session stays in the field, so this can be
// false while Session() still returns an object that may yet be renewed.
bool NakamaService::IsAuthenticated() const {
    return session != nullptr && sessionKeeper && !session->IsExpiredAt(sessionKeeper->Now());
}

// Numbers start at 1 and are not given out again after a removal, so an old number cannot remove a
// handler added later.
Interfaces::INakamaService::SocketReadySubscription NakamaService::AddOnSocketReady(
    SocketReadyHandler handler) {
    const SocketReadySubscription subscription = nextSocketReadySubscription++;
    onSocketReady.emplace_back(subscription, std::move(handler));
    return subscription;
}

// A number that is unknown or already removed matches no entry, so a repeated call changes
// nothing.
void NakamaService::RemoveOnSocketReady(SocketReadySubscription subscription) {
    std::erase_if(onSocketReady, [subscription](const auto& entry) { return entry.first == subscription; });
}

// Runs from the constructor and again from JoinMatchAsync once ShutdownAsync has dropped the
// client. The transport and sessionDef fields outlive a shutdown so that the pair can be rebuilt
// from them.
void NakamaService::InitializeClient() {
    try {
        Engine::Net::NakamaClientDef def;
        def.scheme = Configs::BackendConfig::Protocol();
        def.host = Configs::NakamaConfig::ApiHost();
        def.port = Configs::NakamaConfig::Port();
        def.serverKey = Configs::NakamaConfig::Key();
        def.timeoutSeconds = REQUEST_TIMEOUT_SECONDS;
        client = std::make_shared<Engine::Net::NakamaClient>(def, transport);
        sessionKeeper = std::make_shared<Engine::Net::NakamaSessionKeeper>(client, sessionDef);
        Logger::Debug(Utils::Format("Клиент инициализирован: {0}://{1}:{2}", def.scheme, def.host, def.port),
                      Tag);
    } catch (const std::exception& error) {
        Logger::Error(std::string("Ошибка инициализации клиента: ") + error.what(), Tag);
        throw;
    }
}

// Counts bytes: "0123456789ab" becomes "01234567…", while a text of eight bytes or fewer is
// returned whole and without the ellipsis.
std::string NakamaService::ShortDeviceId(std::string_view deviceId) {
    constexpr std::size_t SHOWN = 8;
    return deviceId.size() <= SHOWN ? std::string(deviceId) : std::string(deviceId.substr(0, SHOWN)) + "…";
}

std::string NakamaService::GetOrCreateDeviceId() {
    Engine::Platform::Preferences& preferences = Engine::Platform::Preferences::Shared();
    std::string deviceId = preferences.GetString(DeviceIdPrefsKey);
    std::string prefix;
    // Both an empty value and the text "n/a" count as having no identifier, so either is replaced
    // by a new UUID.
    if (deviceId.empty() || deviceId == "n/a") {
        deviceId = Engine::Uuid::NewV4();
        // Stored before it is returned for sign-in, because a later run must present the same
        // identifier to reach the same account.
        preferences.SetString(DeviceIdPrefsKey, deviceId);
        preferences.Save();
        prefix = "Создан новый DeviceId: ";
    } else {
        prefix = "Используется существующий DeviceId: ";
    }
    Logger::Debug(prefix + ShortDeviceId(deviceId) + " (ключ: " + std::string(DeviceIdPrefsKey) + ")", Tag);
    return deviceId;
}

// Lets one sign-in run at a time: callers that arrive meanwhile await the same attempt and get its
// result. A failed attempt is logged and reported as false, not thrown.
Engine::Async::Task<bool> NakamaService::AuthenticateAsync() {
    if (IsAuthenticated()) {
        co_return true;
    }
    if (!client) {
        Logger::Error("Клиент не инициализирован", Tag);
        co_return false;
    }
    // Holds a copy of the text, since the pointer from what() may not outlive the catch block.
    std::string failure;
    if (authInFlight.IsValid()) {
        // Join the attempt that runs; its starter clears the slot.
        const Engine::Async::Task<bool> running = authInFlight;
        try {
            co_return co_await running;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        Logger::Error("Ошибка авторизации: " + failure, Tag);
        co_return false;
    }
    // The slot is filled before the await below, so a caller that arrives while this coroutine is
    // suspended finds the attempt and joins it. No lock is needed because the service stays on the
    // main thread.
    authInFlight = AuthenticateInternalAsync();
    const Engine::Async::Task<bool> attempt = authInFlight;
    try {
        const bool signedIn = co_await attempt;
        // A finished attempt left in the slot would be joined by later calls, which would get its
        // old result after the session expired.
        authInFlight = {};
        co_return signedIn;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // Cleared after a failure too, so that the next call starts a new attempt and does not repeat
    // this one's error.
    authInFlight = {};
    Logger::Error("Ошибка авторизации: " + failure, Tag);
    co_return false;
}

Engine::Async::Task<bool> NakamaService::AuthenticateInternalAsync() {
    const std::string deviceId = GetOrCreateDeviceId();
    // The local pointer keeps the keeper alive during the await, even if ShutdownAsync resets the
    // field meanwhile.
    const std::shared_ptr<Engine::Net::NakamaSessionKeeper> keeper = sessionKeeper;
    std::shared_ptr<const Engine::Net::NakamaSession> signedIn = co_await keeper->SignInAsync(deviceId);
    // Reached only when sign-in succeeded; an exception leaves the previous session in place and
    // travels on to AuthenticateAsync.
    session = std::move(signedIn);
    // The session token is never written to a log line.
    Logger::Debug(Utils::Format("Авторизован успешно: UserId: {0}, Created: {1}, ", session->UserId(),
                                session->Created()),
                  Tag);
    co_return true;
}

Engine::Async::Task<bool> NakamaService::RenewSessionIfDueAsync() {
    // With nothing to renew, the answer is simply whether a session exists, and no request is
    // made.
    if (!sessionKeeper || !session || !sessionKeeper->IsRenewalDue()) {
        co_return session != nullptr;
    }
    const std::shared_ptr<Engine::Net::NakamaSessionKeeper> keeper = sessionKeeper;
    std::string failure;
    try {
        co_await keeper->RenewIfDueAsync();
        Logger::Debug("Сессия обновлена", Tag);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        Logger::Error("Ошибка обновления сессии: " + failure, Tag);
    }
    // Checked again because ShutdownAsync may have cleared both during the await. A failed renewal
    // alone still gives true, so the caller's request goes out with the token it has.
    co_return client != nullptr&& session != nullptr;
}

// Returns nullopt only when no client or session is available. A call that fails still returns a
// value, the JSON from RpcErrorText, so callers must look at its "success" field and not just at
// has_value().
Engine::Async::Task<std::optional<std::string>> NakamaService::CallRpcAsync(std::string rpcName,
                                                                            nlohmann::ordered_json payload) {
    // A token about to expire is renewed first, so the call goes out signed in.
    bool ready = client != nullptr && session != nullptr;
    if (ready) {
        ready = co_await RenewSessionIfDueAsync();
    }
    if (!ready) {
        Logger::Error(NO_CLIENT_OR_SESSION, Tag);
        co_return std::nullopt;
    }
    std::string failure;
    std::optional<int> statusCode;
    try {
        // Kept inside the try because dump() throws on text that is not valid UTF-8; that failure
        // then comes back as error JSON as well. A null payload is sent as the text null.
        const std::string payloadText = payload.dump();
        const std::shared_ptr<Engine::Net::NakamaClient> calling = client;
        const std::string reply = co_await calling->RpcAsync(*session, rpcName, payloadText);
        Logger::Debug("RPC " + rpcName + " payload: " + payloadText, Tag);
        Logger::Debug("RPC " + rpcName + " response: " + reply, Tag);
        co_return reply;
    } catch (const Engine::Net::NakamaApiError& error) {
        // Only this branch sets a status code, so the error JSON has "code" for failures the API
        // reported and lacks it for other exceptions.
        failure = error.what();
        statusCode = error.StatusCode();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (statusCode) {
        Logger::Error(Utils::Format("API ошибка RPC {0}: {1} (Code: {2})", rpcName, failure, *statusCode),
                      Tag);
    } else {
        Logger::Error("Ошибка RPC " + rpcName + ": " + failure, Tag);
    }
    co_return RpcErrorText(failure, statusCode);
}

// Unlike CallRpcAsync, a failed call gives nullopt, the same answer as a missing session; only the
// log tells the two apart.
Engine::Async::Task<std::optional<std::string>> NakamaService::GetConfigAsync(std::string configType) {
    // A token about to expire is renewed first, so the call goes out signed in.
    bool ready = client != nullptr && session != nullptr;
    if (ready) {
        ready = co_await RenewSessionIfDueAsync();
    }
    if (!ready) {
        Logger::Error(NO_CLIENT_OR_SESSION, Tag);
        co_return std::nullopt;
    }
    std::string failure;
    try {
        // The bare name is the payload, not a JSON text.
        const std::shared_ptr<Engine::Net::NakamaClient> calling = client;
        const std::string reply = co_await calling->RpcAsync(*session, "get_config", configType);
        Logger::Debug("Конфиг получен: " + reply, Tag);
        co_return reply;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка получения конфига: " + failure, Tag);
    co_return std::nullopt;
}

// Failures are logged and answered with an empty list, so a caller cannot tell them from a server
// that has no matches.
Engine::Async::Task<std::vector<Network::MatchData>> NakamaService::GetAvailableMatchesAsync() {
    // A token about to expire is renewed first, so the call goes out signed in.
    bool ready = client != nullptr && session != nullptr;
    if (ready) {
        ready = co_await RenewSessionIfDueAsync();
    }
    if (!ready) {
        Logger::Error(NO_CLIENT_OR_SESSION, Tag);
        co_return std::vector<Network::MatchData>();
    }
    std::string failure;
    try {
        const std::shared_ptr<Engine::Net::NakamaClient> calling = client;
        const std::string reply = co_await calling->RpcAsync(*session, "get_available_matches", "");
        Logger::Debug("RPC get_available_matches payload raw: " + reply, Tag);
        // Handled before ReadMatches because the JSON parser throws on empty text, which would log
        // a normal answer as an error.
        if (reply.empty()) {
            Logger::Debug("Сервер не вернул список матчей", Tag);
            co_return std::vector<Network::MatchData>();
        }
        std::vector<Network::MatchData> matches = ReadMatches(reply);
        Logger::Debug(Utils::Format("Получено матчей с сервера: {0}", matches.size()), Tag);
        co_return matches;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка получения списка матчей: " + failure, Tag);
    co_return std::vector<Network::MatchData>();
}

// Returns nullopt only when the read succeeded and found no object; every failure is thrown as
// NakamaStorageError. Callers can therefore tell absent data from data that could not be read.
Engine::Async::Task<std::optional<std::string>> NakamaService::LoadDataAsync(std::string collection,
                                                                             std::string key) {
    // A token about to expire is renewed first, so the call goes out signed in.
    bool ready = client != nullptr && session != nullptr;
    if (ready) {
        ready = co_await RenewSessionIfDueAsync();
    }
    if (!ready) {
        Logger::Error(NO_CLIENT_OR_SESSION, Tag);
        throw NakamaStorageError(NO_CLIENT_OR_SESSION);
    }
    std::string failure;
    try {
        // The read names the signed-in user: without an owner the server looks for the system user's
        // object, and the player's own would never be found.
        const std::shared_ptr<Engine::Net::NakamaClient> reading = client;
        // Copied before the await, so the request, the check of the answer and the version key all
        // name the same user even if the session changes meanwhile.
        const std::string owner = session->UserId();
        std::vector<Engine::Net::NakamaStorageObjectId> ids(1);
        ids.front() = Engine::Net::NakamaStorageObjectId{collection, key, owner};
        const std::vector<Engine::Net::NakamaStorageObject> objects =
            co_await reading->Storage().ReadObjectsAsync(*session, std::move(ids));
        Logger::Debug(Utils::Format("ReadStorageObjects: requested {0}/{1}, objects_count={2}", collection,
                                    key, objects.size()),
                      Tag);
        // Checked before the value or version is used: another object's version filed under this
        // address would make the next save depend on the wrong object.
        for (const Engine::Net::NakamaStorageObject& object : objects) {
            if (object.collection != collection || object.key != key || object.userId != owner) {
                throw std::runtime_error("the server answered with another object (" + object.collection +
                                         "/" + object.key + ")");
            }
        }
        // One id was requested, so a second object makes the answer ambiguous. The exception is
        // caught below and reaches the caller as NakamaStorageError.
        if (objects.size() > 1) {
            throw std::runtime_error("the server answered with more than one object");
        }
        if (objects.empty()) {
            Logger::Debug("Данные не найдены в: " + collection + "/" + key, Tag);
            // The next write may only create the object, never replace one written meanwhile.
            storageVersions[{owner, collection, key}] = "*";
            co_return std::nullopt;
        }
        const Engine::Net::NakamaStorageObject& object = objects.front();
        // An empty version must not be recorded, because SaveDataAsync sends an empty version to
        // mean an unconditional write.
        if (object.value.empty() || object.version.empty()) {
            throw std::runtime_error("the stored object has no value or no version");
        }
        Logger::Debug(Utils::Format("Read OK: collection={0}, key={1}, version={2}, len={3}",
                                    object.collection, object.key, object.version, object.value.size()),
                      Tag);
        storageVersions[{owner, collection, key}] = object.version;
        co_return object.value;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка загрузки данных: " + failure, Tag);
    throw NakamaStorageError(failure);
}

// Each successful save hands its version to the next one: if LoadDataAsync recorded "v1", the
// write sends "v1", and when the server acknowledges "v2", the following write sends "v2". A
// failure is thrown as NakamaStorageError.
Engine::Async::Task<void> NakamaService::SaveDataAsync(std::string collection, std::string key,
                                                       std::string jsonData) {
    // A token about to expire is renewed first, so the call goes out signed in.
    bool ready = client != nullptr && session != nullptr;
    if (ready) {
        ready = co_await RenewSessionIfDueAsync();
    }
    if (!ready) {
        Logger::Error(NO_CLIENT_OR_SESSION, Tag);
        throw NakamaStorageError(NO_CLIENT_OR_SESSION);
    }
    std::string failure;
    try {
        Engine::Net::NakamaStorageObjectWrite object;
        object.collection = collection;
        object.key = key;
        object.value = jsonData;
        // The version this service last read or wrote makes the write conditional: the server
        // rejects it when the object changed since (another device, or an earlier write that was
        // given up on but landed). An object never read here is written unconditionally.
        const StorageAddress address{session->UserId(), collection, key};
        const auto known = storageVersions.find(address);
        object.version = known != storageVersions.end() ? known->second : std::string();
        object.permissionRead = 1;
        object.permissionWrite = 1;
        const std::shared_ptr<Engine::Net::NakamaClient> writing = client;
        std::vector<Engine::Net::NakamaStorageObjectWrite> objects(1, object);
        const std::vector<Engine::Net::NakamaStorageObjectAck> acks =
            co_await writing->Storage().WriteObjectsAsync(*session, std::move(objects));
        for (const Engine::Net::NakamaStorageObjectAck& ack : acks) {
            Logger::Debug("Write ACK: collection=" + collection + ", key=" + key +
                              ", version=" + ack.version + ", user_id=" + ack.userId +
                              ", create_time=" + ack.createTime + ", update_time=" + ack.updateTime,
                          Tag);
            // Without this update the next save would send the replaced version and be rejected.
            // An acknowledgement for another object, or one with no version, leaves the record as
            // it was.
            if (ack.collection == collection && ack.key == key && !ack.version.empty()) {
                storageVersions[address] = ack.version;
            }
        }
        Logger::Debug(
            Utils::Format("Данные сохранены в: {0}/{1}. Size={2}", collection, key, jsonData.size()), Tag);
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка сохранения данных: " + failure, Tag);
    // The recorded version is unchanged here. After a rejection because the object had changed, a
    // repeated save sends the same outdated version, so LoadDataAsync has to run first to pick up
    // the current one.
    throw NakamaStorageError(failure);
}

// Needs a client, which JoinMatchAsync makes sure of. It creates the socket without connecting it,
// so handlers run before the connection opens and can attach to the socket in time.
void NakamaService::InitializeSocket() {
    try {
        // Set before the handlers are called, so that SocketClient() already returns the new
        // socket inside them.
        socketClient = client->CreateSocket();
        Logger::Debug("Сокет инициализирован", Tag);
        // A copy: a handler may subscribe or unsubscribe while the event is raised.
        const auto handlers = onSocketReady;
        // Because of the copy, a handler removed by an earlier one is still called in this round,
        // and one added now waits for the next socket.
        for (const auto& [subscription, handler] : handlers) {
            handler();
        }
    } catch (const std::exception& error) {
        Logger::Error(std::string("Ошибка инициализации сокета: ") + error.what(), Tag);
        throw;
    }
}

// Builds what is missing in order: client, session, socket, connection, then the match. It returns
// nullopt when sign-in fails or the socket is gone; other failures are logged and rethrown, so
// callers need to handle both.
Engine::Async::Task<std::optional<Engine::Net::NakamaMatch>> NakamaService::JoinMatchAsync(
    std::string matchId, std::optional<std::map<std::string, std::string>> metadata) {
    try {
        // The client is null after ShutdownAsync, and joining a match brings the service back into
        // use.
        if (!client) {
            InitializeClient();
        }
        // A session that can still be renewed is; one that cannot signs in again.
        const bool renewed = co_await RenewSessionIfDueAsync();
        // Both tests are needed: renewal answers false when there is no session, but can answer
        // true after a failed renewal whose token has already expired.
        if (!renewed || !IsAuthenticated()) {
            const bool authenticated = co_await AuthenticateAsync();
            if (!authenticated) {
                co_return std::nullopt;
            }
        }
        if (!socketClient) {
            InitializeSocket();
        }
        // A socket that lost its connection is reconnected as the same object, so the socket-ready
        // handlers are not raised again. One that is still connected is used as it is.
        if (socketClient && !socketClient->IsConnected()) {
            const std::shared_ptr<Engine::Net::NakamaSocket> connecting = socketClient;
            co_await connecting->ConnectAsync(*session, true, CONNECT_TIMEOUT_SECONDS, LANG_TAG);
        }
        // Tested again because ShutdownAsync may have reset the field while the connection was
        // being opened.
        if (!socketClient) {
            Logger::Error("Не удалось инициализировать SocketClient", Tag);
            co_return std::nullopt;
        }
        const std::shared_ptr<Engine::Net::NakamaSocket> joining = socketClient;
        Engine::Net::NakamaMatch match = co_await joining->JoinMatchAsync(
            matchId, metadata.value_or(std::map<std::string, std::string>()));
        Logger::Debug("Присоединились к WebSocket матчу: " + matchId, Tag);
        co_return match;
    } catch (const std::exception& error) {
        Logger::Error(std::string("Ошибка присоединения к WebSocket матчу: ") + error.what(), Tag);
        throw;
    }
}

// Leaves the match but keeps the socket open, so a later JoinMatchAsync can use the same
// connection. Failures are logged and give false.
Engine::Async::Task<bool> NakamaService::LeaveMatchAsync(std::string matchId) {
    if (!socketClient) {
        Logger::Error("SocketClient не инициализирован", Tag);
        co_return false;
    }
    std::string failure;
    try {
        const std::shared_ptr<Engine::Net::NakamaSocket> leaving = socketClient;
        co_await leaving->LeaveMatchAsync(matchId);
        Logger::Debug("Покинули WebSocket матч: " + matchId, Tag);
        co_return true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка покидания WebSocket матча: " + failure, Tag);
    co_return false;
}

// Refusals and failures are only logged and the task then completes normally, so a caller cannot
// learn from it whether the input was sent.
Engine::Async::Task<void> NakamaService::SendClientInputAsync(std::string matchId,
                                                              Network::Data::ClientInputData clientInput,
                                                              bool useBinaryProtocol) {
    if (!socketClient) {
        Logger::Error("SocketClient не инициализирован", Tag);
        co_return;
    }
    if (matchId.empty()) {
        Logger::Error("matchId пустой", Tag);
        co_return;
    }
    std::string failure;
    try {
        std::vector<std::uint8_t> body;
        if (useBinaryProtocol) {
            // A missing encoder or an empty result ends the send through the catch below; there is
            // no fallback to JSON.
            if (!inputEncoder) {
                throw std::runtime_error("бинарный кодек не задан");
            }
            auto binary = inputEncoder->SerializeClientInput(clientInput);
            if (!binary) {
                throw std::runtime_error("бинарное тело не создано");
            }
            body = std::move(*binary);
        } else {
            const std::string json = clientInput.ToJson();
            body.assign(json.begin(), json.end());
        }
        const std::shared_ptr<Engine::Net::NakamaSocket> sending = socketClient;
        // Binary and JSON bodies go out under the same op code, so the code alone does not tell
        // the receiver which form it holds.
        co_await sending->SendMatchStateAsync(matchId, Network::OpCodes::CLIENT_INPUT, std::move(body));
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка отправки CLIENT_INPUT: " + failure, Tag);
}

// Creates the match as a stored object, not through the socket: id "42" is saved under key
// "match_42" in the "matches" collection. Repeating an id whose write was acknowledged sends that
// version, so the object is replaced only if it has not changed since.
Engine::Async::Task<bool> NakamaService::CreateMatchAsync(std::string matchId, std::string mapName) {
    if (!client || !session) {
        Logger::Error(NO_CLIENT_OR_SESSION, Tag);
        co_return false;
    }
    std::string failure;
    try {
        const Network::MatchData match(matchId, mapName, CREATED_MATCH_MAX_PLAYERS);
        co_await SaveDataAsync(MATCHES_COLLECTION, "match_" + matchId, match.ToJson());
        Logger::Debug("Матч создан: " + matchId, Tag);
        co_return true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка создания матча: " + failure, Tag);
    co_return false;
}

// Closes the socket first and then drops the session, keeper and client. The socket-ready handlers
// and storageVersions are kept, so they still apply if JoinMatchAsync starts the service again.
Engine::Async::Task<void> NakamaService::ShutdownAsync() {
    // A second call made while the socket is closing returns at once, without waiting for the
    // first to finish.
    if (isShuttingDown) {
        co_return;
    }
    isShuttingDown = true;
    try {
        if (socketClient) {
            const std::shared_ptr<Engine::Net::NakamaSocket> closing = socketClient;
            std::string closeFailure;
            if (closing->IsConnected()) {
                // Has its own catch so that a failed close is only logged and the socket, session
                // and client are still released.
                try {
                    co_await closing->CloseAsync();
                } catch (const std::exception& error) {
                    closeFailure = error.what();
                }
            }
            if (!closeFailure.empty()) {
                Logger::Error("Ошибка закрытия сокета: " + closeFailure, Tag);
            }
            socketClient = nullptr;
        }
        // The client keeps no logger of its own: dropping it is all its shutdown needs.
        session = nullptr;
        if (sessionKeeper) {
            sessionKeeper->Drop();
        }
        sessionKeeper = nullptr;
        client = nullptr;
    } catch (const std::exception& error) {
        Logger::Error(std::string("Ошибка при завершении работы: ") + error.what(), Tag);
    }
    // Reset so that a client rebuilt later by JoinMatchAsync can be shut down in its turn.
    isShuttingDown = false;
    Logger::Debug("Завершение работы выполнено", Tag);
}

// Starts the shutdown without waiting for it, so this log line may appear before the socket has
// closed and ShutdownAsync has logged its end.
void NakamaService::Dispose() {
    Engine::Async::Forget(ShutdownAsync(), "NakamaService shutdown");
    Logger::Debug("Сервис освобожден", Tag);
}

}  // namespace Services
