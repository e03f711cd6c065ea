#pragma once
#include <optional>
#include <string_view>

namespace Models {

// The location type names and the launch decisions made on them. Every test compares exactly
// (ordinal, case-sensitive); a missing type gives false.
class GameLocationType final {
public:
    GameLocationType() = delete;

    static constexpr std::string_view Shelter = "shelter";
    static constexpr std::string_view City = "city";
    static constexpr std::string_view Raid = "raid";
    static constexpr std::string_view RaidOffline = "raid_offline";

    // Played without the game server: the shelter and offline raids.
    static bool IsOffline(std::optional<std::string_view> type) {
        return type && (*type == Shelter || *type == RaidOffline);
    }
    // Entered through the metaserver's matchmaking queue.
    static bool RequiresMatchmaking(std::optional<std::string_view> type) { return type && *type == Raid; }
    static bool IsMultiplayer(std::optional<std::string_view> type) {
        return type && (*type == City || *type == Raid);
    }
};

}  // namespace Models
