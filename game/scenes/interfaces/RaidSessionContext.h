#pragma once
#include <optional>
#include <string>

namespace Services {

// The location being entered, process-wide: written by the raid launcher (Reset, then the three
// fields) immediately before it loads the location's scene, read by that scene to know which map to
// load. Nothing else writes it; it outlives scene changes. Main thread only.
class RaidSessionContext final {
public:
    RaidSessionContext() = delete;

    static inline std::optional<std::string> LocationSlug;
    static inline std::optional<std::string> LocationType;
    // The game-server match joined for an online raid.
    static inline std::optional<std::string> NakamaMatchId;
    // The metaserver's raid session of the accepted match, under which the raid's result is kept.
    static inline std::optional<std::string> SessionId;

    static void Reset() {
        LocationSlug.reset();
        LocationType.reset();
        NakamaMatchId.reset();
        SessionId.reset();
    }
};

}  // namespace Services
