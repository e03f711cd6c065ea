#pragma once

namespace Shelter {

class RaidEntryZone;

// What the shelter's raid entry zones show and play while the player stands in them: the ambient loop
// (content "Audio/raid_zone_ambient.wav") and a particle effect of the picture
// "Effects/raid_zone_particle" in the zone's colour, rising over the zone's area. Content is found under
// the UI resources' root (the content folder); what is missing is skipped with a warning. Main thread.
class RaidZonePresentation final {
public:
    static constexpr const char* AMBIENT_SOUND = "Audio/raid_zone_ambient";
    static constexpr const char* PARTICLE_PICTURE = "Effects/raid_zone_particle";
    static constexpr int EFFECT_SORTING_ORDER = 100;  // over the map's layers and the characters

    RaidZonePresentation() = delete;

    // Gives a zone that has not started yet the sound and the effect it lacks (the effect on a child
    // object centred on the zone's trigger).
    static void Dress(RaidEntryZone& zone);
};

}  // namespace Shelter
