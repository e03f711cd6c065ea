#pragma once

namespace Engine::Scene {
class SceneManager;
}

namespace Characters::Player {

inline constexpr const char* BULLET_TEMPLATE_NAME = "Bullet";
inline constexpr int LOCAL_PLAYER_LAYER = 8;
inline constexpr int REMOTE_PLAYER_LAYER = 9;
inline constexpr int WALLS_LAYER = 10;
// The sorting layer of the characters' sprite layers, drawn after "Default" (the maps' tile layers), so
// that a map placed after a character never covers it.
inline constexpr const char* CHARACTERS_SORTING_LAYER = "Characters";

// Names the physics layers "LocalPlayer", "RemotePlayer" and "Walls", sets the sorting layers ("Default",
// then CHARACTERS_SORTING_LAYER) and registers the character
// templates: "Player" (body, layer renderer, inventory with a knife, a pistol and a grenade, the
// bullet spawn point and the local controller, disabled until the spawner enables it), "Bullet", one
// "CharacterLayer:<name>" per layer and one "WeaponPickup:<weapon>" per weapon of the item definitions. Call
// once per process after the scene manager exists; registering again replaces them.
void RegisterCharacterTemplates(Engine::Scene::SceneManager& scenes);

}  // namespace Characters::Player
