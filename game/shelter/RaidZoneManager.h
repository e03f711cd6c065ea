#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Scene {
class GameObject;
}

namespace Shelter {

class RaidEntryZone;
class RaidExitZone;

// The one manager of the raid zones, kept across scene loads: it knows the exit and entry zones of the
// loaded scene, shows raidPromptUI while the player stands in an entry zone that reports to it
// directly, and finds zones by location slug. The single instance is held by the engine runtime (a
// second manager woken while one lives destroys its own object). Every scene load forgets the zones,
// the player and the active zone of the scene that went and gathers those of the new one, so nothing
// of a destroyed scene is handed out. Main thread only.
class RaidZoneManager final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "RaidZoneManager";

    // The live manager of the current runtime, or null.
    static RaidZoneManager* Instance();

    // Designer settings.
    bool autoFindZones = true;
    int zoneLayer = 1;  // not consulted
    Engine::Scene::Ref<Engine::Scene::GameObject> raidPromptUI;

    RaidEntryZone* CurrentActiveZone() const { return currentActiveZone.Get(); }
    Engine::Scene::GameObject* CurrentPlayer() const { return currentPlayer.Get(); }
    bool IsUIVisible() const { return isUIVisible; }

    // Entry zones without an event bus report the player here; player is not consulted.
    void OnPlayerEnterRaidZone(RaidEntryZone* zone, Engine::Scene::GameObject* player);
    void OnPlayerExitRaidZone(RaidEntryZone* zone, Engine::Scene::GameObject* player);
    void ShowRaidUI(RaidEntryZone* zone);
    void HideRaidUI();

    // Every live entry zone gathered, unfiltered, in a new list.
    std::vector<Engine::Scene::Ref<RaidEntryZone>> GetAvailableRaidZones() const;
    // The first zone whose slug equals the argument (ordinal, case-sensitive), or null.
    RaidEntryZone* GetZoneByLocationSlug(const std::string& locationSlug) const;
    RaidExitZone* GetExitZoneByLocationSlug(const std::string& locationSlug) const;
    void SetAllZonesActive(bool active);

    // Replaces the lists by the active zones of the loaded scene and the objects kept across loads.
    // Runs before the first frame (with autoFindZones) and after every scene load; call it again when
    // zones are placed later (with a map that loads after the scene has started).
    void GatherZones();
    std::size_t ExitZoneCount() const;
    std::size_t EntryZoneCount() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded();

    std::vector<Engine::Scene::Ref<RaidExitZone>> exitZones;
    std::vector<Engine::Scene::Ref<RaidEntryZone>> entryZones;
    Engine::Scene::Ref<RaidEntryZone> currentActiveZone;
    Engine::Scene::Ref<Engine::Scene::GameObject> currentPlayer;
    bool isUIVisible = false;
    std::optional<std::size_t> sceneLoadedListener;
};

}  // namespace Shelter
