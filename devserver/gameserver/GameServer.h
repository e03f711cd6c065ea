#pragma once
#include "devserver/gameserver/GameServerSettings.h"
#include "devserver/gameserver/RequestRecord.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Devserver {

// The devserver's game server: Nakama's HTTP API and realtime socket on one port of 127.0.0.1, with
// device authentication, the game's RPCs, storage and an authoritative match per raid location. It runs
// on its own I/O thread; every public member may be called from any other thread.
class GameServer final {
public:
    explicit GameServer(GameServerSettings settings = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Reads the configuration documents, binds and starts serving. Throws std::runtime_error when a
    // document is missing or broken or the port cannot be bound; std::logic_error when already started.
    void Start();
    // Closes every connection and stops the I/O thread. Idempotent; also done by the destructor.
    void Stop();
    // The bound port; 0 before Start.
    std::uint16_t Port() const;

    // The id of the match of a raid location ("<uuid>.<node>"), made on first ask. Requires Start.
    std::string MatchIdFor(const std::string& locationSlug);
    // The locations that have a match, in the order their matches were made.
    std::vector<std::string> RaidLocations();

    // Test hooks; they take effect once the server has started.
    // While set, device authentication answers 401 whatever the key.
    void RefuseAuthentication(bool refuse);
    // Every HTTP answer waits this long before it is written.
    void SetResponseDelay(std::chrono::milliseconds delay);
    // Requests whose path starts with pathPrefix get this status and body instead of their answer.
    void SetFault(std::string pathPrefix, int status, std::string body);
    // Requests whose path starts with pathPrefix are read and then their connection is closed unanswered.
    void DropRequests(std::string pathPrefix);
    // "get_config" answers this text for the named document instead of its file's (an empty text
    // makes the document arrive empty). ClearFaults drops these too.
    void SetConfigReply(std::string documentName, std::string text);
    void ClearFaults();
    // Tears down every realtime socket without a close frame; the players leave their matches.
    void DropSockets();
    // Closes every realtime socket with this close code and reason (1011: the server failed).
    void CloseSockets(int code, std::string reason);
    // Sends this text as one frame on every realtime socket, whatever its size.
    void SendToSockets(std::string text);
    // The path of every realtime socket from now on, or of the sockets of one user (which then keeps
    // its own conditions until they are set again for it).
    void SetLinkConditions(LinkConditions conditions);
    void SetLinkConditions(const std::string& userId, LinkConditions conditions);
    // A wall only the server knows, in every match present and to come.
    void AddServerWall(ServerWall wall);
    std::vector<RequestRecord> RequestLog() const;
    void ClearRequestLog();
    // The stored value of every owner's object under collection and key, in owner order.
    std::vector<std::string> StoredValues(const std::string& collection, const std::string& key);
    // Writes a storage object owned by the system user (the owner of a read that names none).
    void WriteSystemObject(const std::string& collection, const std::string& key, const std::string& value,
                           int permissionRead = 2);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Devserver
