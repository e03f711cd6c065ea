/*
 * Turns the filled cells of a map's collision layer into static physics shapes. It uses the first
 * tilemap whose object has the matching name, collects its cells, then adds the composite, the
 * body and the boxes.
 */
#include "game/characters/Player/CollisionWalls.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CompositeCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render2d/Tilemap.h"
#include "engine/scene/GameObject.h"
#include "game/characters/Player/CharacterTemplates.h"

#include <vector>

namespace Characters::Player {

int AddCollisionWalls(Engine::Scene::GameObject& mapRoot) {
    for (auto* tilemap : mapRoot.GetComponentsInChildren<Engine::Render::Tilemap>(true)) {
        auto& layer = tilemap->gameObject();
        if (layer.Name() != "collision") {
            continue;
        }
        std::vector<Engine::Vector2Int> cells;
        const auto bounds = tilemap->CellBounds();
        for (int y = bounds.yMin(); y < bounds.yMax(); ++y) {
            for (int x = bounds.xMin(); x < bounds.xMax(); ++x) {
                if (tilemap->HasTile({x, y, 0})) {
                    cells.push_back({x, y});
                }
            }
        }
        // Checked before anything is added, so an empty layer keeps its physics layer and gets no
        // components.
        if (cells.empty()) {
            return 0;
        }
        layer.SetLayer(WALLS_LAYER);
        auto& composite = layer.AddComponent<Engine::Physics::CompositeCollider2D>();
        layer.AddComponent<Engine::Physics::Rigidbody2D>().SetBodyType(
            Engine::Physics::RigidbodyType2D::Static);
        for (const auto cell : cells) {
            auto& box = layer.AddComponent<Engine::Physics::BoxCollider2D>();
            box.SetUsedByComposite(true);
            // A cell's coordinates are its lower corner and the offset is the box's centre: cell
            // (3, -2) gets (3.5, -1.5).
            box.SetOffset({static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f});
            box.SetSize({1.0f, 1.0f});
        }
        // Comes after the loop so that the merged shape includes every box.
        composite.GenerateGeometry();
        return static_cast<int>(cells.size());
    }
    return 0;
}

}  // namespace Characters::Player
