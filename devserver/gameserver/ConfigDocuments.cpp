/*
 * Loads the JSON documents from a directory, keeps each one's text for handing out, and picks out
 * the network, speed and map values as typed fields. Load does all the parsing and checking in one
 * pass; the other methods only read what it stored. A missing file, malformed JSON or an
 * out-of-range tick rate stops the load, while most absent settings fall back to defaults.
 */
#include "devserver/gameserver/ConfigDocuments.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Devserver::Nakama {
namespace {

// Gives nullopt when the section has no object under this name. A missing or non-integer "size" is
// milder: the layout is still returned, with its size unset.
std::optional<MessageLayout> ReadLayout(const nlohmann::json& section, const char* name) {
    if (!section.contains(name) || !section.at(name).is_object()) {
        return std::nullopt;
    }
    const auto& spec = section.at(name);
    MessageLayout layout;
    if (spec.contains("size") && spec.at("size").is_number_integer()) {
        layout.size = spec.at("size").get<int>();
    }
    auto readFields = [&spec](const char* key) {
        std::vector<LayoutField> fields;
        if (spec.contains(key) && spec.at(key).is_array()) {
            for (const auto& field : spec.at(key)) {
                // value() falls back only for an absent key. An entry that is not an object, or a
                // name that is not a string, throws a JSON exception, which Load's catch turns
                // into a runtime_error.
                fields.push_back(LayoutField{field.value("name", ""), field.value("size", 0)});
            }
        }
        return fields;
    };
    layout.fields = readFields("fields");
    layout.playerFields = readFields("playerFields");
    return layout;
}

// Unlike value(), this falls back on a wrong type too: "tickRate": "30" is a string, so the
// fallback is returned and nothing is thrown.
double ReadNumber(const nlohmann::json& object, const char* key, double fallback) {
    if (object.is_object() && object.contains(key) && object.at(key).is_number()) {
        return object.at(key).get<double>();
    }
    return fallback;
}

}  // namespace

ConfigDocuments ConfigDocuments::Load(const std::filesystem::path& directory) {
    ConfigDocuments documents;
    std::map<std::string, nlohmann::json> parsed;
    for (const std::string_view name : NAMES) {
        const std::filesystem::path path = directory / (std::string(name) + ".json");
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            throw std::runtime_error("configuration document missing: " + path.string());
        }
        std::ostringstream text;
        text << file.rdbuf();
        // With false as the last argument, parse reports bad syntax through a discarded value
        // instead of throwing, so the error below can name the file.
        auto json = nlohmann::json::parse(text.str(), nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            throw std::runtime_error("configuration document is not a JSON object: " + path.string());
        }
        // The text is stored as read, not written back out of the parsed JSON, so key order and
        // spacing survive.
        documents.texts.emplace(std::string(name), text.str());
        parsed.emplace(std::string(name), std::move(json));
    }
    try {
        const auto& app = parsed.at("app_config");
        if (app.contains("network") && app.at("network").is_object()) {
            const auto& network = app.at("network");
            documents.tickRate = ReadNumber(network, "tickRate", 20.0);
            documents.maxInputQueueSize = static_cast<int>(ReadNumber(network, "maxInputQueueSize", 100));
            documents.useBinaryProtocol = network.value("useBinaryProtocol", false);
        }
        // Checked after the fallback is applied, and even when there is no "network" section. 1000
        // passes, 0 and 1000.5 do not. This runtime_error is not a JSON exception, so it goes past
        // the catch below with its message intact.
        if (!(documents.tickRate > 0.0 && documents.tickRate <= 1000.0)) {
            throw std::runtime_error("network.tickRate out of range");
        }
        if (app.contains("binaryProtocol") && app.at("binaryProtocol").is_object()) {
            const auto& section = app.at("binaryProtocol");
            BinaryLayout layout;
            layout.version = section.value("version", "");
            layout.clientInput = ReadLayout(section, "clientInput");
            layout.deltaUpdate = ReadLayout(section, "deltaUpdate");
            layout.worldSnapshot = ReadLayout(section, "worldSnapshot");
            documents.binaryLayout = std::move(layout);
        }
        const auto& player = parsed.at("player_config");
        documents.walkingSpeed = ReadNumber(player, "playerWalkingSpeed", 0.0);
        documents.runningSpeed = ReadNumber(player, "playerRunningSpeed", 0.0);
        const auto& mapsDocument = parsed.at("maps_config");
        if (mapsDocument.contains("maps") && mapsDocument.at("maps").is_array()) {
            for (const auto& entry : mapsDocument.at("maps")) {
                MapSettings map;
                map.name = entry.value("name", "");
                map.maxPlayers = entry.value("max_players", 4);
                if (entry.contains("spawn_points") && entry.at("spawn_points").is_array()) {
                    for (const auto& point : entry.at("spawn_points")) {
                        // A point without a "position" gets an empty object here, and both
                        // coordinates then fall back to 0.
                        const auto position = point.value("position", nlohmann::json::object());
                        map.spawnPoints.push_back(
                            {ReadNumber(position, "x", 0.0), ReadNumber(position, "y", 0.0)});
                    }
                }
                // Entries stay in document order. One without a "map_id" is kept under an empty
                // id, which MapIds leaves out.
                documents.maps.emplace_back(entry.value("map_id", ""), std::move(map));
            }
        }
    } catch (const nlohmann::json::exception& error) {
        // Rethrown as runtime_error so that callers have one exception type to handle for every
        // bad document.
        throw std::runtime_error(std::string("configuration document has a value of the wrong type: ") +
                                 error.what());
    }
    return documents;
}

std::optional<std::string> ConfigDocuments::Text(std::string_view name) const {
    // The map's std::less<> comparator lets find take the string_view directly, without building a
    // std::string.
    const auto found = texts.find(name);
    if (found == texts.end()) {
        return std::nullopt;
    }
    return found->second;
}

// When two entries share an id, the first one in the document wins. The pointer leads into this
// object's own vector, so it must not be used after the object is destroyed or assigned to.
const MapSettings* ConfigDocuments::MapFor(const std::string& slug) const {
    for (const auto& [id, map] : maps) {
        if (id == slug) {
            return &map;
        }
    }
    return nullptr;
}

std::vector<std::string> ConfigDocuments::MapIds() const {
    std::vector<std::string> ids;
    for (const auto& entry : maps) {
        if (!entry.first.empty()) {
            ids.push_back(entry.first);
        }
    }
    return ids;
}

}  // namespace Devserver::Nakama
