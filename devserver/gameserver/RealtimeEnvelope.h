#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver::Nakama {

// A client envelope that passed the server's strict reading: known field names only (snake_case or
// lowerCamelCase), a string cid, exactly one message of the right shape. Values are normalised to their
// snake_case keys and native types.
struct ClientEnvelope {
    std::string cid;
    std::string kind;  // snake_case message name: "match_join", "ping", ...

    // match_join
    std::optional<std::string> matchId;  // also match_leave, match_data_send
    std::optional<std::string> token;
    std::map<std::string, std::string> metadata;
    // match_data_send
    std::int64_t opCode = 0;
    std::string data;  // decoded bytes
    bool reliable = false;
    // rpc
    std::string rpcId;
    std::string rpcPayload;
    std::optional<std::string> httpKey;
};

enum class EnvelopeVerdict {
    Accepted,
    // Readable but naming a message a client must not send: the server answers with an error and closes.
    ServerOnlyMessage,
    // A message a client may send that this server does not serve: answered with an error, socket kept.
    Unsupported,
    // Anything else (bad JSON, unknown field, wrong type, bad base64, no message, two messages): closes.
    Malformed,
};

struct EnvelopeReading {
    EnvelopeVerdict verdict = EnvelopeVerdict::Malformed;
    ClientEnvelope envelope;
};

EnvelopeReading ReadClientEnvelope(std::string_view text);

// Server envelopes, written as the server writes them (default values left out).
namespace Envelopes {
nlohmann::ordered_json Presence(const std::string& userId, const std::string& sessionId,
                                const std::string& username);
std::string Error(const std::string& cid, int code, const std::string& message);
std::string Empty(const std::string& cid);
std::string Pong(const std::string& cid);
std::string Rpc(const std::string& cid, const std::string& id, const std::string& payload);
std::string MatchData(const std::string& matchId, std::int64_t opCode, std::string_view bytes, bool reliable);
std::string MatchPresenceEvent(const std::string& matchId, const std::vector<nlohmann::ordered_json>& joins,
                               const std::vector<nlohmann::ordered_json>& leaves);
}  // namespace Envelopes

// Realtime error codes.
namespace RealtimeErrorCode {
inline constexpr int RUNTIME_EXCEPTION = 0;
inline constexpr int UNRECOGNIZED_PAYLOAD = 1;
inline constexpr int MISSING_PAYLOAD = 2;
inline constexpr int BAD_INPUT = 3;
inline constexpr int MATCH_NOT_FOUND = 4;
inline constexpr int MATCH_JOIN_REJECTED = 5;
inline constexpr int RUNTIME_FUNCTION_NOT_FOUND = 6;
inline constexpr int RUNTIME_FUNCTION_EXCEPTION = 7;
}  // namespace RealtimeErrorCode

}  // namespace Devserver::Nakama
