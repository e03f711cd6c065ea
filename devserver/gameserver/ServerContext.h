#pragma once
#include "devserver/gameserver/AccountRegistry.h"
#include "devserver/gameserver/ConfigDocuments.h"
#include "devserver/gameserver/GameServerSettings.h"
#include "devserver/gameserver/MatchRegistry.h"
#include "devserver/gameserver/RequestRecord.h"
#include "devserver/gameserver/SessionTokens.h"
#include "devserver/gameserver/StorageEngine.h"

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Devserver::Nakama {

class RealtimeSession;

// A scripted answer for requests whose path starts with a prefix: a status and body, or, with `drop`,
// the connection closed without an answer.
struct ScriptedFault {
    std::string pathPrefix;
    int status = 500;
    std::string body;
    bool drop = false;
};

// What the server's parts share. The stores and the session list belong to the I/O thread; the fault
// hooks and the request log may be touched from any thread.
struct ServerContext {
    ServerContext(boost::asio::io_context& context, GameServerSettings serverSettings,
                  ConfigDocuments documents);

    void Log(std::string_view line) const;
    // Keeps the newest MAX_RECORDS entries.
    void Record(RequestRecord record);
    static constexpr std::size_t MAX_RECORDS = 10000;
    std::optional<ScriptedFault> FaultFor(const std::string& path) const;
    // The conditions of a user's sockets: its own when set, else those of every socket.
    LinkConditions LinkFor(const std::string& userId) const;
    // For every socket (no user), or for one user's.
    void SetLink(const std::optional<std::string>& userId, LinkConditions conditions);

    boost::asio::io_context& ioContext;
    const GameServerSettings settings;
    const ConfigDocuments configs;
    SessionTokens tokens;
    AccountRegistry accounts;
    StorageEngine storage;
    MatchRegistry matches;
    std::vector<std::weak_ptr<RealtimeSession>> sessions;

    std::atomic<bool> refuseAuthentication{false};
    std::atomic<std::int64_t> responseDelayMillis{0};
    mutable std::mutex hookMutex;
    std::vector<ScriptedFault> faults;
    std::map<std::string, std::string, std::less<>> configReplies;
    std::vector<RequestRecord> requestLog;
    LinkConditions link;
    std::map<std::string, LinkConditions, std::less<>> userLinks;
    // Sessions made so far; each seeds its draws with linkSeed plus its number. I/O thread only.
    unsigned sessionCount = 0;
};

}  // namespace Devserver::Nakama
