/*
 * Reads server JSON leniently and writes the JSON sent back. The readers look a field up and test
 * its type before converting, since a mismatched get would throw; find on a value that is not an
 * object finds nothing. Presence and Presences are built on these readers, while Dump turns the
 * library's exception into a standard one.
 */
#include "engine/net/NakamaJson.h"

#include <charconv>
#include <stdexcept>

namespace Engine::Net::NakamaJson {

std::string Text(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool Flag(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

int Integer(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    // A number with a fraction part, even 3.0, is not an integer to the library and reads as 0.
    return found != object.end() && found->is_number_integer() ? found->get<int>() : 0;
}

std::optional<std::int64_t> Int64(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    // Missing and null mean the default 0, whereas an unreadable value ends in nullopt, so callers
    // can tell the two apart.
    if (found == object.end() || found->is_null()) {
        return std::int64_t{0};
    }
    if (found->is_number_integer()) {
        return found->get<std::int64_t>();
    }
    if (found->is_string()) {
        const std::string& text = found->get_ref<const std::string&>();
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use, so the end must be checked too:
        // "7x" yields 7 but stops at the x and is refused. A number beyond int64 sets error.
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
            return value;
        }
    }
    return std::nullopt;
}

const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !(found->is_object() || found->is_array())) {
        return nullptr;
    }
    // Points into object, so it must not outlive it.
    return &*found;
}

std::string Dump(const nlohmann::json& value) {
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument("Text sent to the game server is not valid UTF-8");
    }
}

NakamaUserPresence Presence(const nlohmann::json& object) {
    NakamaUserPresence presence;
    if (!object.is_object()) {
        // An item that is not an object gives an empty presence, so Presences returns one entry
        // per array element.
        return presence;
    }
    presence.userId = Text(object, "user_id");
    presence.sessionId = Text(object, "session_id");
    presence.username = Text(object, "username");
    presence.persistence = Flag(object, "persistence");
    presence.status = Text(object, "status");
    return presence;
}

std::vector<NakamaUserPresence> Presences(const nlohmann::json& object, const char* key) {
    std::vector<NakamaUserPresence> presences;
    if (const nlohmann::json* list = Member(object, key); list && list->is_array()) {
        for (const nlohmann::json& item : *list) {
            presences.push_back(Presence(item));
        }
    }
    return presences;
}

nlohmann::json PresenceJson(const NakamaUserPresence& presence) {
    nlohmann::json object = nlohmann::json::object();
    object["user_id"] = presence.userId;
    object["session_id"] = presence.sessionId;
    // username is left out when empty; persistence and status are not written at all.
    if (!presence.username.empty()) {
        object["username"] = presence.username;
    }
    return object;
}

}  // namespace Engine::Net::NakamaJson
