#pragma once
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Devserver::Nakama {

// One field of a binary message layout: a name the codec may know and its declared width in bytes.
struct LayoutField {
    std::string name;
    int size = 0;
};

struct MessageLayout {
    std::optional<int> size;
    std::vector<LayoutField> fields;        // the whole message, or the header
    std::vector<LayoutField> playerFields;  // one player record
};

// The "binaryProtocol" section of app_config, as far as the server's codec reads it.
struct BinaryLayout {
    std::string version;
    std::optional<MessageLayout> clientInput;
    std::optional<MessageLayout> deltaUpdate;
    std::optional<MessageLayout> worldSnapshot;
};

struct SpawnPosition {
    double x = 0.0;
    double y = 0.0;
};

struct MapSettings {
    std::string name;
    int maxPlayers = 4;
    std::vector<SpawnPosition> spawnPoints;
};

// The five configuration documents the server hands out with "get_config", read once from a directory,
// and the values of them that the authoritative match itself obeys (the same values the client reads).
class ConfigDocuments final {
public:
    static constexpr std::array<std::string_view, 5> NAMES = {"some_config", "app_config", "enemy_config",
                                                              "player_config", "maps_config"};

    // Reads "<name>.json" for each of the five names. Throws std::runtime_error naming the file when one is
    // missing or is not a JSON object.
    static ConfigDocuments Load(const std::filesystem::path& directory);

    // The document's text exactly as stored, or nullopt for a name that is not one of the five.
    std::optional<std::string> Text(std::string_view name) const;

    double TickRate() const { return tickRate; }
    int MaxInputQueueSize() const { return maxInputQueueSize; }
    bool UseBinaryProtocol() const { return useBinaryProtocol; }
    const std::optional<BinaryLayout>& Binary() const { return binaryLayout; }
    double WalkingSpeed() const { return walkingSpeed; }
    double RunningSpeed() const { return runningSpeed; }
    // The map of a location (maps_config entry whose "map_id" equals the slug), if any.
    const MapSettings* MapFor(const std::string& slug) const;
    std::vector<std::string> MapIds() const;

private:
    std::map<std::string, std::string, std::less<>> texts;
    double tickRate = 20.0;
    int maxInputQueueSize = 100;
    bool useBinaryProtocol = false;
    std::optional<BinaryLayout> binaryLayout;
    double walkingSpeed = 0.0;
    double runningSpeed = 0.0;
    std::vector<std::pair<std::string, MapSettings>> maps;
};

}  // namespace Devserver::Nakama
