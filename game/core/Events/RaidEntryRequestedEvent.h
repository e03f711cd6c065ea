#pragma once
#include <string>

namespace Events {

// The local player entered a raid-entry zone.
struct RaidEntryRequestedEvent {
    std::string LocationSlug;
    std::string RaidName;
    std::string Difficulty;
};

}  // namespace Events
