#pragma once

namespace Engine::Scene {
class SceneManager;
}

namespace Characters::LocalNPC {

inline constexpr const char* TROOPER_TEMPLATE_NAME = "Trooper";

// Registers "Trooper": a 2D body, the body's layer renderer, an empty inventory, the bullet spawn point
// and NpcTrooper. Needs the character templates (their layer templates) registered too.
void RegisterNpcTemplates(Engine::Scene::SceneManager& scenes);

}  // namespace Characters::LocalNPC
