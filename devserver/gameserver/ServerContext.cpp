/*
 * Builds the state the server's parts share and holds the hooks that tests use to script it. The
 * constructor wires the settings into the tokens and matches, and passes departures from a raid on
 * to the settings' callback. The request log, faults and link conditions are guarded by one mutex,
 * since threads other than the I/O thread may reach them.
 */
#include "devserver/gameserver/ServerContext.h"

#include "devserver/gameserver/Encoding.h"
#include "engine/core/Console.h"

namespace Devserver::Nakama {
namespace {

// An empty secret is replaced by 32 random bytes drawn for this context, so tokens it signs do not
// verify in a context that drew its own.
std::string SecretOrRandom(const std::string& secret) {
    return secret.empty() ? Encoding::RandomBytes(32) : secret;
}

}  // namespace

// Members initialise in the order the header declares them. settings and configs take over the
// arguments first, so everything after them must read the members, not the moved-from parameters.
ServerContext::ServerContext(boost::asio::io_context& context, GameServerSettings serverSettings,
                             ConfigDocuments documents)
    : ioContext(context),
      settings(std::move(serverSettings)),
      configs(std::move(documents)),
      tokens(SecretOrRandom(settings.sessionTokenSecret), SecretOrRandom(settings.refreshTokenSecret),
             settings.sessionTokenLifetimeSeconds, settings.refreshTokenLifetimeSeconds, settings.unixClock),
      matches(
          context, configs, settings.nodeName, settings.snapshotIntervalSeconds,
          [this](const std::string& line) { Log(line); }, settings.mapsDirectory),
      link(settings.link) {
    for (const ServerWall& wall : settings.serverWalls) {
        matches.AddWall(wall);
    }
    if (settings.onRaidLeft) {
        matches.onPlayerLeft = [this](const MatchPresence& presence, bool connectionLost) {
            const auto session = presence.metadata.find("session_id");
            // A presence without a session id, or with an empty one, is not reported.
            if (session != presence.metadata.end() && !session->second.empty()) {
                settings.onRaidLeft(session->second, connectionLost);
            }
        };
    }
}

void ServerContext::Log(std::string_view line) const {
    const std::string text = "[GameServer] " + std::string(line);
    if (settings.logSink) {
        settings.logSink(text);
        return;
    }
    Engine::Console::Log(text);
}

void ServerContext::Record(RequestRecord record) {
    const std::lock_guard lock(hookMutex);
    // Drops the oldest tenth in one go, so the entries are not shifted on every call: at 10000
    // records 1000 go, and the new one makes 9001.
    if (requestLog.size() >= MAX_RECORDS) {
        requestLog.erase(requestLog.begin(),
                         requestLog.begin() + static_cast<std::ptrdiff_t>(MAX_RECORDS / 10));
    }
    requestLog.push_back(std::move(record));
}

std::optional<ScriptedFault> ServerContext::FaultFor(const std::string& path) const {
    const std::lock_guard lock(hookMutex);
    for (const ScriptedFault& fault : faults) {
        // True only when the path starts with the prefix. The first matching fault in the list
        // wins, so a longer prefix must stand before a shorter one that covers it.
        if (path.rfind(fault.pathPrefix, 0) == 0) {
            return fault;
        }
    }
    return std::nullopt;
}

LinkConditions ServerContext::LinkFor(const std::string& userId) const {
    const std::lock_guard lock(hookMutex);
    const auto own = userLinks.find(userId);
    return own != userLinks.end() ? own->second : link;
}

void ServerContext::SetLink(const std::optional<std::string>& userId, LinkConditions conditions) {
    const std::lock_guard lock(hookMutex);
    if (userId) {
        userLinks[*userId] = conditions;
    } else {
        link = conditions;
        // Without this, users with conditions of their own would keep them, because LinkFor
        // prefers those.
        userLinks.clear();
    }
}

}  // namespace Devserver::Nakama
