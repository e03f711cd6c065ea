/*
 * Answers RPC calls by id: CallRpc picks a function, which reads the payload text, consults the
 * shared context and returns its reply as text. Failures take two forms. get_config raises a gRPC
 * error in the result, while join_match and leave_match put theirs inside an ordinary reply with
 * success false. Joining here only picks a match and describes it, adding no player; leaving does
 * act on the match.
 */
#include "devserver/gameserver/RpcFunctions.h"

#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/ServerContext.h"
#include "engine/core/Text.h"

#include <nlohmann/json.hpp>

namespace Devserver::Nakama {
namespace {

using Ordered = nlohmann::ordered_json;

std::string Failure(const std::string& error) {
    return Ordered{{"success", false}, {"error", error}}.dump();
}

// Built afresh from the match on each call. game_state follows the player count alone: 0 players
// gives "waiting", 1 or more gives "in_progress". is_active and game_mode are the same for every
// match.
Ordered MatchDataJson(const RaidMatch& match) {
    return Ordered{{"match_id", match.Id()},
                   {"map_name", match.MapName()},
                   {"max_players", match.MaxPlayers()},
                   {"current_players", match.PlayerCount()},
                   {"player_ids", match.PlayerIds()},
                   {"created_at", Encoding::Rfc3339(match.CreatedAtMicros())},
                   {"is_active", true},
                   {"game_state", match.PlayerCount() > 0 ? "in_progress" : "waiting"},
                   {"game_mode", "raid"}};
}

// The body of a match RPC: a JSON object, or nothing at all (an empty object).
std::optional<nlohmann::json> ObjectPayload(const std::string& payload) {
    // Trimmed first, so that a payload of blanks alone also counts as an empty object.
    const std::string trimmed(Engine::Text::Trim(payload));
    if (trimmed.empty()) {
        return nlohmann::json::object();
    }
    // With exceptions off, malformed text gives a discarded value. That is not an object either,
    // so bad JSON and a valid array or number share one exit.
    auto parsed = nlohmann::json::parse(trimmed, nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// A match_id that is missing or not a string, such as 5, reads as empty. JoinMatch takes empty as
// a request to choose a match; LeaveMatch refuses it.
std::string MatchIdOf(const nlohmann::json& body) {
    const auto found = body.find("match_id");
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

RpcResult GetConfig(ServerContext& context, const std::string& payload) {
    // The client sends the bare document name; a JSON string holding it is read the same way.
    std::string name(Engine::Text::Trim(payload));
    if (!name.empty() && name.front() == '"') {
        // The payload "maps" with its quotes becomes maps without them. A broken quoted string
        // becomes an empty name and is refused just below.
        const auto parsed = nlohmann::json::parse(name, nullptr, false);
        name = parsed.is_string() ? parsed.get<std::string>() : std::string{};
    }
    if (name.empty()) {
        return {true, ApiError{GrpcCode::INVALID_ARGUMENT, "Configuration name required"}, {}};
    }
    {
        // Other threads may change the scripted replies, so the lookup and the copy into the
        // result happen under the lock. A scripted reply wins over the real document, even for a
        // name that has none.
        const std::lock_guard lock(context.hookMutex);
        const auto scripted = context.configReplies.find(name);
        if (scripted != context.configReplies.end()) {
            return {true, std::nullopt, scripted->second};
        }
    }
    const auto text = context.configs.Text(name);
    if (!text) {
        return {true, ApiError{GrpcCode::NOT_FOUND, "Configuration not found"}, {}};
    }
    return {true, std::nullopt, *text};
}

RpcResult GetAvailableMatches(ServerContext& context) {
    Ordered reply{{"matches", Ordered::array()}};
    for (const auto& match : context.matches.All()) {
        reply["matches"].push_back(MatchDataJson(*match));
    }
    return {true, std::nullopt, reply.dump()};
}

RpcResult JoinMatch(ServerContext& context, const std::string& payload) {
    const auto body = ObjectPayload(payload);
    if (!body) {
        return {true, std::nullopt, Failure("Invalid request: a JSON object is expected")};
    }
    const std::string matchId = MatchIdOf(*body);
    std::shared_ptr<RaidMatch> match;
    if (!matchId.empty()) {
        match = context.matches.Find(matchId);
        if (!match) {
            return {true, std::nullopt, Failure("Match not found")};
        }
    } else {
        // The server's choice: the fullest match that still has room, so players meet.
        for (const auto& candidate : context.matches.All()) {
            // The strict comparison keeps the first of equally full matches. With counts 1, 3, 4
            // and 3 and room for 4 in each, the second match is taken: the third is full and the
            // fourth only ties.
            if (candidate->PlayerCount() < candidate->MaxPlayers() &&
                (!match || candidate->PlayerCount() > match->PlayerCount())) {
                match = candidate;
            }
        }
        if (!match) {
            return {true, std::nullopt, Failure("No match available")};
        }
    }
    // Matters for a match named by its id; one chosen by the loop has already passed this test.
    if (match->PlayerCount() >= match->MaxPlayers()) {
        return {true, std::nullopt, Failure("Match is full")};
    }
    const Ordered reply{
        {"success", true}, {"match_data", MatchDataJson(*match)}, {"player_count", match->PlayerCount()}};
    return {true, std::nullopt, reply.dump()};
}

RpcResult LeaveMatch(ServerContext& context, const RpcCaller& caller, const std::string& payload) {
    const auto body = ObjectPayload(payload);
    if (!body) {
        return {true, std::nullopt, Failure("Invalid request: a JSON object is expected")};
    }
    const std::string matchId = MatchIdOf(*body);
    if (matchId.empty()) {
        return {true, std::nullopt, Failure("match_id is required")};
    }
    const auto match = context.matches.Find(matchId);
    if (!match) {
        return {true, std::nullopt, Failure("Match not found")};
    }
    // A server-to-server call has no user to take out, yet it gets the same success reply once the
    // match is found.
    if (!caller.userId.empty()) {
        match->LeaveUser(caller.userId);
    }
    return {true, std::nullopt, Ordered{{"success", true}}.dump()};
}

}  // namespace

RpcResult CallRpc(ServerContext& context, const std::string& id, const RpcCaller& caller,
                  const std::string& payload) {
    if (id == "get_config") {
        return GetConfig(context, payload);
    }
    if (id == "get_available_matches") {
        return GetAvailableMatches(context);
    }
    if (id == "join_match") {
        return JoinMatch(context, payload);
    }
    if (id == "leave_match") {
        return LeaveMatch(context, caller, payload);
    }
    // An unknown id is marked by found alone, which keeps it apart from a function that ran and
    // raised an error.
    return {false, std::nullopt, {}};
}

}  // namespace Devserver::Nakama
