#pragma once
#include <filesystem>

namespace Engine::Scene {
struct FrameHooks;
}

namespace App {

// What the command line changes in the scenes.
struct SceneOptions {
    // The shelter also carries the developer widgets (Ui::DisplayData::DeveloperWidgets).
    bool developerWidgets = false;
};

// The scenes of the program, registered in build order: "Boot" (the first scene, which moves on to
// the next after its delay), then "MainMenu" with the sign-in and hub screens and the start-up
// sequence, then the map scenes: "Shelter", the online "Raid" and the "RaidOffline" raid. Main thread, before
// the first scene loads.
class GameScenes final {
public:
    static constexpr const char* FIRST_SCENE = "Boot";
    static constexpr const char* MAIN_MENU = "MainMenu";
    static constexpr const char* SHELTER = "Shelter";
    // The older road into a raid: the location select screen, then the field it leads to.
    static constexpr const char* LOCATION_SELECT = "LocationSelect";
    static constexpr const char* FIELD = "Field";
    static constexpr const char* RAID = "Raid";
    static constexpr const char* RAID_OFFLINE = "RaidOffline";
    // How long the first scene stays before the next one loads, in seconds of real time.
    static constexpr float FIRST_SCENE_DELAY = 0.1f;

    static void Register(const SceneOptions& options = {});

    // Points the UI resources and the string tables at the content folder and sets up the start-up
    // language selectors (saved choice of the web platform, then the player's saved choice, then the
    // system's language; Russian by default), then starts localization. After the data folder is set.
    static void ConfigureContent(const std::filesystem::path& contentFolder);

    // Adds what every frame of the game runs besides the scenes to hooks (keeping what they hold):
    // the input actions, and the 2D physics step with its trigger events.
    static void InstallFrameHooks(Engine::Scene::FrameHooks& hooks);
};

}  // namespace App
