#pragma once
#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <string>

namespace Engine::Scene {
class GameObject;
}

namespace Shelter {

class IShelterRaidEntry;

// An exit point of the shelter measured by distance: while the object tagged "Player" is within
// interactionDistance (world units, in three dimensions) the prompt object is shown above the player,
// scaled down with the distance; the interact key, or with autoEnterOnZone a stay of autoEnterDelay
// seconds, starts the shelter's raid entry for locationSlug once. When that attempt fails (the raid
// entry returns to idle without leaving the scene) the zone re-arms: the key starts a new attempt at
// once, the automatic start only after the player has left the zone and come back. Main thread only.
class RaidExitZone final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "RaidExitZone";
    static constexpr const char* PLAYER_TAG = "Player";
    // From this distance on the prompt is drawn at half its size.
    static constexpr float PROMPT_SCALE_DISTANCE = 10.0f;

    // Designer settings.
    std::string locationSlug = "raid_field";
    std::string zoneName = "Выход в рейд";
    float interactionDistance = 2.0f;
    Engine::Input::Key interactKey = Engine::Input::Key::E;
    Engine::Scene::Ref<Engine::Scene::GameObject> promptIndicator;
    // Height of the prompt above the player, in world units.
    float promptOffset = 1.5f;
    bool autoEnterOnZone = false;
    float autoEnterDelay = 0.5f;

    const std::string& LocationSlug() const { return locationSlug; }
    const std::string& ZoneName() const { return zoneName; }

    // Clears the started raid and the stay timer, so that the zone can start a raid again.
    void ResetProcessingState();

    bool IsProcessingRaid() const { return isProcessingRaid; }
    bool PlayerInZone() const { return playerInZone; }

protected:
    void Start() override;
    void Update() override;

private:
    void StartRaidEntry();
    void SetPromptVisible(bool visible);
    void PlacePrompt(float distance);

    float autoEnterTimer = 0.0f;
    bool playerInZone = false;
    Engine::Scene::Ref<Engine::Scene::GameObject> player;
    Engine::Scene::Ref<IShelterRaidEntry> shelterBootLoader;
    bool isProcessingRaid = false;
    // After a failed attempt the stay does not start another one until the player has been out.
    bool autoEnterNeedsExit = false;
};

}  // namespace Shelter
