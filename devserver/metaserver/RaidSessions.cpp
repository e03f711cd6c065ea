/*
 * Keeps raid sessions in a map by session id, so that a result arriving later can be attached to
 * its session.
 */
#include "devserver/metaserver/RaidSessions.h"

namespace Devserver::Meta {

const RaidSession& RaidSessions::Add(RaidSession session) {
    const std::string id = session.sessionId;
    // Adding an id again overwrites the old session together with its result. Adding other ids
    // leaves the returned reference valid, because map nodes do not move.
    return sessions[id] = std::move(session);
}

const RaidSession* RaidSessions::Find(const std::string& sessionId) const {
    const auto it = sessions.find(sessionId);
    return it == sessions.end() ? nullptr : &it->second;
}

bool RaidSessions::RecordResult(const std::string& sessionId, nlohmann::json result) {
    const auto it = sessions.find(sessionId);
    if (it == sessions.end() || !result.is_object()) {
        return false;
    }
    result["session_id"] = sessionId;
    it->second.result = std::move(result);
    return true;
}

}  // namespace Devserver::Meta
