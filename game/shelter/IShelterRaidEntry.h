#pragma once
#include <string>

namespace Shelter {

// The shelter's direct road into an online raid through the metaserver's matchmaking, as the exit
// zones start it. Main thread only.
class IShelterRaidEntry {
public:
    virtual ~IShelterRaidEntry() = default;

    // Starts an attempt for the location and returns at once; the attempt runs on by itself.
    virtual void EnterRaid(std::string locationSlug) = 0;
    // True from the start of an attempt until it fails; it stays true after a successful join while
    // the scene is being replaced.
    virtual bool IsProcessingRaid() const = 0;
};

}  // namespace Shelter
