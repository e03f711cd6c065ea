#pragma once
#include <string>

namespace Events {

// The local player left a raid-entry zone.
struct RaidEntryDismissedEvent {
    std::string LocationSlug;
};

}  // namespace Events
