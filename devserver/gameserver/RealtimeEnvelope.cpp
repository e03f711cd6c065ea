/*
 * Turns the text of one client message into a checked envelope with a verdict, and builds the JSON
 * text the server sends back. Reading goes from the parsed root object to its single message key,
 * then to the branch for that kind of body, which checks names and types through small field
 * helpers. The helpers throw Malformed at the first problem and ReadClientEnvelope catches it, so
 * its caller gets a verdict rather than an exception. The building half shares no state with the
 * reading half.
 */
#include "devserver/gameserver/RealtimeEnvelope.h"

#include "devserver/gameserver/Encoding.h"
#include "engine/core/Base64.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace Devserver::Nakama {
namespace {

using Json = nlohmann::json;

// Every message of the realtime envelope; those marked client-sent may come from a client.
struct MessageKind {
    std::string_view name;
    bool clientSent;
};

// Names are in snake_case because keys are converted before they are compared. The array size must
// grow with the list. A new client-sent entry is recognised at once but stays Unsupported until
// ReadClientEnvelope accepts it, except that a name starting with match_ is accepted there by its
// prefix.
constexpr std::array<MessageKind, 50> KINDS = {{
    {"channel", false},
    {"channel_join", true},
    {"channel_leave", true},
    {"channel_message", false},
    {"channel_message_ack", false},
    {"channel_message_send", true},
    {"channel_message_update", true},
    {"channel_message_remove", true},
    {"channel_presence_event", false},
    {"error", false},
    {"matchmaker_add", true},
    {"matchmaker_matched", false},
    {"matchmaker_remove", true},
    {"matchmaker_ticket", false},
    {"notifications", false},
    {"rpc", true},
    {"status", false},
    {"status_follow", true},
    {"status_presence_event", false},
    {"status_unfollow", true},
    {"status_update", true},
    {"stream_data", false},
    {"stream_presence_event", false},
    {"ping", true},
    {"pong", true},
    {"party", false},
    {"party_create", true},
    {"party_join", true},
    {"party_leave", true},
    {"party_promote", true},
    {"party_leader", false},
    {"party_accept", true},
    {"party_remove", true},
    {"party_close", true},
    {"party_join_request_list", true},
    {"party_join_request", false},
    {"party_matchmaker_add", true},
    {"party_matchmaker_remove", true},
    {"party_matchmaker_ticket", false},
    {"party_data", false},
    {"party_data_send", true},
    {"party_presence_event", false},
    {"party_update", true},
    {"match", false},
    {"match_create", true},
    {"match_data", false},
    {"match_data_send", true},
    {"match_join", true},
    {"match_leave", true},
    {"match_presence_event", false},
}};

// The reader accepts a proto field by its own name or its lowerCamelCase JSON name.
std::string ToSnakeCase(std::string_view name) {
    // matchId becomes match_id, while match_id has no capitals and passes unchanged. A leading
    // capital gives a leading underscore, so MatchId becomes _match_id and fits no known name.
    std::string out;
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// Returns null for an unknown name; otherwise the pointer refers to the constant table and stays
// valid.
const MessageKind* FindKind(std::string_view key) {
    const std::string snake = ToSnakeCase(key);
    for (const MessageKind& kind : KINDS) {
        if (kind.name == snake) {
            return &kind;
        }
    }
    return nullptr;
}

// Thrown inside the reader for anything that makes the envelope malformed.
struct Malformed {};

// A field map with keys normalised to snake_case; an unknown or repeated key is malformed. Null values
// count as absent, as the protobuf JSON reader treats them.
std::map<std::string, const Json*> Fields(const Json& object,
                                          std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) {
        throw Malformed{};
    }
    // The map points into the parsed document, so it must not outlive the Json it was built from.
    std::map<std::string, const Json*> fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string snake = ToSnakeCase(it.key());
        bool known = false;
        for (const std::string_view name : allowed) {
            known = known || name == snake;
        }
        // Two spellings of one field meet here: matchId and match_id both become match_id, and the
        // second one is refused.
        if (!known || fields.count(snake) != 0) {
            throw Malformed{};
        }
        // A null is not recorded, so it does not make the other spelling of the same field a
        // repeat. A null under an unknown name is still refused, because the name is checked
        // first.
        if (!it.value().is_null()) {
            fields[snake] = &it.value();
        }
    }
    return fields;
}

// Keeps absent and wrong apart: an absent field gives nullopt, while a value that is not a string
// throws.
std::optional<std::string> StringField(const std::map<std::string, const Json*>& fields,
                                       const std::string& name) {
    const auto found = fields.find(name);
    if (found == fields.end()) {
        return std::nullopt;
    }
    if (!found->second->is_string()) {
        throw Malformed{};
    }
    return found->second->get<std::string>();
}

// An omitted field and an explicit false look the same to the caller.
bool BoolField(const std::map<std::string, const Json*>& fields, const std::string& name) {
    const auto found = fields.find(name);
    if (found == fields.end()) {
        return false;
    }
    if (!found->second->is_boolean()) {
        throw Malformed{};
    }
    return found->second->get<bool>();
}

// int64 is written as a JSON string; a plain integral number is read too.
std::int64_t Int64Field(const std::map<std::string, const Json*>& fields, const std::string& name) {
    const auto found = fields.find(name);
    if (found == fields.end()) {
        return 0;
    }
    const Json& value = *found->second;
    if (value.is_number_integer()) {
        // is_number_integer also holds for unsigned values, which reach beyond int64. Without this
        // check 9223372036854775808 would turn negative in the conversion below.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw Malformed{};
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A float is taken when it has no fractional part: 1e3 reads as 1000, and 1.5 is refused.
        // The bound lies a little under 2^63 (about 9.223e18), so the cast below stays in range;
        // outside it the result would be undefined.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18) {
            throw Malformed{};
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::int64_t parsed = 0;
        // from_chars stops at the first character it cannot use, so "12x" parses as 12 without an
        // error and is refused only because end falls short of the end of the text. A number too
        // large for int64 comes back as an error.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
            throw Malformed{};
        }
        return parsed;
    }
    throw Malformed{};
}

// Checks the shape only: the values are discarded and no presence reaches the envelope. The field
// calls still matter, because each throws on a wrong type.
void ReadPresences(const std::map<std::string, const Json*>& fields) {
    const auto found = fields.find("presences");
    if (found == fields.end()) {
        return;
    }
    if (!found->second->is_array()) {
        throw Malformed{};
    }
    for (const Json& presence : *found->second) {
        const auto presenceFields =
            Fields(presence, {"user_id", "session_id", "username", "persistence", "status"});
        StringField(presenceFields, "user_id");
        StringField(presenceFields, "session_id");
        StringField(presenceFields, "username");
        StringField(presenceFields, "status");
        BoolField(presenceFields, "persistence");
    }
}

// Fills the envelope fields that belong to the given kind and leaves the rest at their defaults.
// It writes as it goes, so a throw halfway leaves the envelope partly filled; the verdict has to
// be looked at first.
void ReadMessage(const std::string& kind, const Json& body, ClientEnvelope& envelope) {
    if (kind == "ping" || kind == "pong") {
        // With no allowed names, any key in the body is malformed, and so is a body that is not an
        // object.
        Fields(body, {});
    } else if (kind == "match_join") {
        const auto fields = Fields(body, {"match_id", "token", "metadata"});
        envelope.matchId = StringField(fields, "match_id");
        envelope.token = StringField(fields, "token");
        if (envelope.matchId && envelope.token) {
            throw Malformed{};  // a oneof set twice
        }
        // Metadata keys are data rather than field names, so they are kept as written, without
        // conversion to snake_case. A null value is malformed here, unlike a null field.
        if (const auto metadata = fields.find("metadata"); metadata != fields.end()) {
            if (!metadata->second->is_object()) {
                throw Malformed{};
            }
            for (auto it = metadata->second->begin(); it != metadata->second->end(); ++it) {
                if (!it.value().is_string()) {
                    throw Malformed{};
                }
                envelope.metadata[it.key()] = it.value().get<std::string>();
            }
        }
    } else if (kind == "match_leave") {
        const auto fields = Fields(body, {"match_id"});
        envelope.matchId = StringField(fields, "match_id");
    } else if (kind == "match_data_send") {
        const auto fields = Fields(body, {"match_id", "op_code", "data", "presences", "reliable"});
        envelope.matchId = StringField(fields, "match_id");
        envelope.opCode = Int64Field(fields, "op_code");
        if (const auto data = StringField(fields, "data")) {
            // Data that does not decode rejects the whole message, so a match is not handed an
            // empty body in its place.
            const auto decoded = Engine::Base64::DecodeToString(*data);
            if (!decoded) {
                throw Malformed{};
            }
            envelope.data = *decoded;
        }
        ReadPresences(fields);
        envelope.reliable = BoolField(fields, "reliable");
    } else if (kind == "rpc") {
        const auto fields = Fields(body, {"id", "payload", "http_key"});
        // A missing id becomes an empty string and is not malformed, which leaves the answer to
        // the function lookup. The key stays optional because the session checks it only when it
        // was sent.
        envelope.rpcId = StringField(fields, "id").value_or("");
        envelope.rpcPayload = StringField(fields, "payload").value_or("");
        envelope.httpKey = StringField(fields, "http_key");
    } else if (!body.is_object()) {
        // Kinds without a branch of their own are checked no further than this; their fields are
        // not looked at.
        throw Malformed{};
    }
}

}  // namespace

EnvelopeReading ReadClientEnvelope(std::string_view text) {
    EnvelopeReading reading;
    // The false argument turns parse exceptions off, so bad text gives a discarded value. The
    // early return below then reports Malformed, the verdict a new reading starts with.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return reading;
    }
    try {
        const MessageKind* message = nullptr;
        const Json* body = nullptr;
        bool cidSeen = false;
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (it.key() == "cid") {
                if (cidSeen || !(it.value().is_string() || it.value().is_null())) {
                    throw Malformed{};
                }
                cidSeen = true;
                reading.envelope.cid = it.value().is_string() ? it.value().get<std::string>() : "";
                continue;
            }
            // The name is looked up before the null test, so an unknown key is malformed even when
            // its value is null.
            const MessageKind* kind = FindKind(it.key());
            if (kind == nullptr) {
                throw Malformed{};
            }
            if (it.value().is_null()) {
                continue;  // an unset message
            }
            // {"ping":{},"pong":{}} is refused at its second message, while
            // {"ping":{},"pong":null} counts as one message.
            if (message != nullptr) {
                throw Malformed{};
            }
            message = kind;
            body = &it.value();
        }
        if (message == nullptr) {
            throw Malformed{};
        }
        // The name comes from the table and not from the key, so matchJoin is match_join from here
        // on.
        reading.envelope.kind = std::string(message->name);
        // The body is read before the sender is considered, so a server-only message whose body is
        // not an object is Malformed, not ServerOnlyMessage.
        ReadMessage(reading.envelope.kind, *body, reading.envelope);
        if (!message->clientSent) {
            reading.verdict = EnvelopeVerdict::ServerOnlyMessage;
        } else if (reading.envelope.kind == "ping" || reading.envelope.kind == "pong" ||
                   reading.envelope.kind == "rpc" || reading.envelope.kind.rfind("match_", 0) == 0) {
            // The match_ prefix lets in match_join, match_leave, match_data_send and match_create,
            // and the last is sorted out here. matchmaker_add lacks the underscore after "match",
            // so it goes to the branch below.
            reading.verdict = reading.envelope.kind == "match_create" ? EnvelopeVerdict::Unsupported
                                                                      : EnvelopeVerdict::Accepted;
        } else {
            reading.verdict = EnvelopeVerdict::Unsupported;
        }
    } catch (const Malformed&) {
        reading.verdict = EnvelopeVerdict::Malformed;
    } catch (const Json::exception&) {
        reading.verdict = EnvelopeVerdict::Malformed;
    }
    return reading;
}

namespace Envelopes {

using Ordered = nlohmann::ordered_json;

namespace {
// ordered_json keeps insertion order, so a cid set here is written before the message. An empty
// cid is left out, as for an error that answers no particular request.
Ordered WithCid(const std::string& cid) {
    Ordered envelope = Ordered::object();
    if (!cid.empty()) {
        envelope["cid"] = cid;
    }
    return envelope;
}
}  // namespace

Ordered Presence(const std::string& userId, const std::string& sessionId, const std::string& username) {
    return Ordered{{"user_id", userId}, {"session_id", sessionId}, {"username", username}};
}

std::string Error(const std::string& cid, int code, const std::string& message) {
    Ordered envelope = WithCid(cid);
    Ordered error = Ordered::object();
    // A missing code therefore stands for 0, RUNTIME_EXCEPTION. The message is written even when
    // it is empty.
    if (code != 0) {
        error["code"] = code;
    }
    error["message"] = message;
    envelope["error"] = error;
    return envelope.dump();
}

std::string Empty(const std::string& cid) {
    return WithCid(cid).dump();
}

std::string Pong(const std::string& cid) {
    Ordered envelope = WithCid(cid);
    envelope["pong"] = Ordered::object();
    return envelope.dump();
}

std::string Rpc(const std::string& cid, const std::string& id, const std::string& payload) {
    Ordered envelope = WithCid(cid);
    Ordered rpc{{"id", id}};
    if (!payload.empty()) {
        rpc["payload"] = payload;
    }
    envelope["rpc"] = rpc;
    return envelope.dump();
}

std::string MatchData(const std::string& matchId, std::int64_t opCode, std::string_view bytes,
                      bool reliable) {
    Ordered data{{"match_id", matchId}};
    if (opCode != 0) {
        // An int64 goes out as a string, the form Int64Field also reads: op code 3 is written as
        // "3".
        data["op_code"] = std::to_string(opCode);
    }
    if (!bytes.empty()) {
        // Base64 lets arbitrary bytes travel in a JSON string; dump would throw on bytes that are
        // not valid UTF-8.
        data["data"] = Engine::Base64::Encode(bytes);
    }
    if (reliable) {
        data["reliable"] = true;
    }
    return Ordered{{"match_data", data}}.dump();
}

std::string MatchPresenceEvent(const std::string& matchId, const std::vector<Ordered>& joins,
                               const std::vector<Ordered>& leaves) {
    Ordered event{{"match_id", matchId}};
    if (!joins.empty()) {
        event["joins"] = joins;
    }
    if (!leaves.empty()) {
        event["leaves"] = leaves;
    }
    return Ordered{{"match_presence_event", event}}.dump();
}

}  // namespace Envelopes
}  // namespace Devserver::Nakama
