#pragma once
#include "engine/async/Task.h"
#include "engine/net/NakamaClient.h"
#include "engine/net/NakamaMatch.h"
#include "engine/net/NakamaSession.h"
#include "engine/net/NakamaSocket.h"
#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/MatchData.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Interfaces {

// A storage read or write of the game server that failed (no session, transport or server error).
// Distinct from the empty result of a read that found nothing stored.
class NakamaStorageError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The game-server client: device sign-in, RPCs, storage objects, and the realtime socket with match
// join, leave and client input. Operations are called on the main thread and resume there; the socket
// raises its own events on its own thread.
class INakamaService {
public:
    using SocketReadyHandler = std::function<void()>;
    using SocketReadySubscription = std::uint64_t;

    virtual ~INakamaService() = default;

    // The library's client; null after a shutdown until a join makes it again.
    virtual std::shared_ptr<Engine::Net::NakamaClient> Client() const = 0;
    // The current session; null until the first successful sign-in and after a shutdown.
    virtual std::shared_ptr<const Engine::Net::NakamaSession> Session() const = 0;
    // The realtime socket; null until the first join and after a shutdown. Others attach to its
    // match-state event and send on it.
    virtual std::shared_ptr<Engine::Net::NakamaSocket> SocketClient() const = 0;

    // A session is held and has not expired.
    virtual bool IsAuthenticated() const = 0;

    // Raised once each time a socket has been created, on the creating (main) thread, before it
    // connects: a handler can attach to the socket's events before any message arrives.
    virtual SocketReadySubscription AddOnSocketReady(SocketReadyHandler handler) = 0;
    virtual void RemoveOnSocketReady(SocketReadySubscription subscription) = 0;

    // Signs the device in; true at once when already signed in. One attempt at a time: a call during a
    // running attempt shares its result. Never throws.
    virtual Engine::Async::Task<bool> AuthenticateAsync() = 0;
    // The configuration document of that name ("app_config", ...); null on any failure.
    virtual Engine::Async::Task<std::optional<std::string>> GetConfigAsync(std::string configType) = 0;
    // Writes one object owned by the signed-in user (owner-only read and write). The write carries the
    // version this service last read or wrote for the object (only a create when the read found
    // none), so the server rejects it when the object changed since; an object never read is written
    // unconditionally. Fails with NakamaStorageError, a rejected version included.
    virtual Engine::Async::Task<void> SaveDataAsync(std::string collection, std::string key,
                                                    std::string jsonData) = 0;
    // The value of the signed-in user's object, or null when none is stored. Fails with
    // NakamaStorageError when the read could not be made or its reply is malformed (an object of
    // another collection, key or owner included): only a reply without objects means none is stored.
    virtual Engine::Async::Task<std::optional<std::string>> LoadDataAsync(std::string collection,
                                                                          std::string key) = 0;

    // Signs in and connects when needed, then joins the match with the metadata. Null when the sign-in
    // fails or no socket could be made; every other failure reaches the caller as an exception.
    virtual Engine::Async::Task<std::optional<Engine::Net::NakamaMatch>> JoinMatchAsync(
        std::string matchId, std::optional<std::map<std::string, std::string>> metadata) = 0;
    // False when there is no socket or the leave failed. The socket stays connected.
    virtual Engine::Async::Task<bool> LeaveMatchAsync(std::string matchId) = 0;
    // Records a match in the game server's storage; false on failure.
    virtual Engine::Async::Task<bool> CreateMatchAsync(std::string matchId, std::string mapName) = 0;
    // The server's open matches; empty on any failure.
    virtual Engine::Async::Task<std::vector<Network::MatchData>> GetAvailableMatchesAsync() = 0;
    // The reply payload of a server function. payload is written as JSON (an object as an object, a
    // text as a quoted string, null as null). A failure gives {"success":false,"error":...} (with
    // "code", the HTTP status, when the server refused); null only without a client or session.
    virtual Engine::Async::Task<std::optional<std::string>> CallRpcAsync(std::string rpcName,
                                                                         nlohmann::ordered_json payload) = 0;
    // Sends the input as CLIENT_INPUT (binary layout or JSON). Never fails: failures are logged.
    virtual Engine::Async::Task<void> SendClientInputAsync(std::string matchId,
                                                           Network::Data::ClientInputData clientInput,
                                                           bool useBinaryProtocol) = 0;

    // Starts the shutdown: closes the socket and drops client, session and socket. Harmless twice.
    virtual void Dispose() = 0;
};

}  // namespace Interfaces
