#pragma once

namespace App {

// The scenes of the program, registered in build order: "Boot" (the first scene, which moves on to
// the next after its delay), then "MainMenu". Main thread, before the first scene loads.
class GameScenes final {
public:
    static constexpr const char* FIRST_SCENE = "Boot";
    static constexpr const char* MAIN_MENU = "MainMenu";
    // How long the first scene stays before the next one loads, in seconds of real time.
    static constexpr float FIRST_SCENE_DELAY = 0.1f;

    static void Register();
};

}  // namespace App
