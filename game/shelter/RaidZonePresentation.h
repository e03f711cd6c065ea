#pragma once

namespace Shelter {

class RaidEntryZone;

// What the shelter's raid entry zones show and play: a soft light in the zone's colour over the zone's
// area, and while the player stands in them the ambient loop (content "Audio/raid_zone_ambient.wav") and
// a particle effect of the picture "Effects/raid_zone_particle" in the zone's colour, rising over it. Content
// is found under the UI resources' root (the content folder); what is missing is skipped with a warning. Main
// thread.
class RaidZonePresentation final {
public:
    static constexpr const char* AMBIENT_SOUND = "Audio/raid_zone_ambient";
    static constexpr const char* PARTICLE_PICTURE = "Effects/raid_zone_particle";
    static constexpr int EFFECT_SORTING_ORDER = 100;  // over the map's layers and the characters
    static constexpr int LIGHT_SORTING_ORDER = 99;    // over the same, under the effect
    static constexpr float LIGHT_INTENSITY = 0.45f;

    RaidZonePresentation() = delete;

    // Gives a zone that has not started yet the sound, the light and the effect it lacks (the light and
    // the effect on child objects centred on the zone's trigger; the light reaches just past the box's
    // corners). The zone itself tints its light when it starts.
    static void Dress(RaidEntryZone& zone);
};

}  // namespace Shelter
