#pragma once

namespace Engine::Scene {
class GameObject;
}

namespace Characters::Player {

// Makes the filled cells of a map's tile layer named "collision" solid walls on the "Walls" layer: a
// static body on the layer's object with one box per cell, merged into a composite. The layer itself
// stays as it is (usually hidden). Returns the number of cells made solid; 0 when the map has no
// such layer.
int AddCollisionWalls(Engine::Scene::GameObject& mapRoot);

}  // namespace Characters::Player
