#include "engine/render2d/TilemapRenderer.h"

#include "engine/render/SpriteDrawing.h"
#include "engine/render2d/Tilemap.h"
#include "engine/scene/GameObject.h"

#include <cmath>

namespace Engine::Render {

const char* ToText(TilemapRenderMode mode) {
    return mode == TilemapRenderMode::Chunk ? "Chunk" : "Individual";
}

std::size_t TilemapRenderer::Draw(Renderer& renderer, const Camera2D& camera) {
    const Tilemap* tilemap = GetComponent<Tilemap>();
    if (tilemap == nullptr || tilemap->TileCount() == 0 || tilemap->GetColor().a <= 0.0f) {
        SetVisible(false);
        return 0;
    }
    const Vector3 cell = tilemap->CellSize();
    const Vector3 origin = transform().Position();
    if (cell.x <= 0.0f || cell.y <= 0.0f) {
        SetVisible(false);
        return 0;
    }
    const Rect view = camera.VisibleWorldRect();
    const int xMin = static_cast<int>(std::floor((view.x - origin.x) / cell.x)) - OVERDRAW_CELLS;
    const int yMin = static_cast<int>(std::floor((view.y - origin.y) / cell.y)) - OVERDRAW_CELLS;
    const int xMax = static_cast<int>(std::ceil((view.x + view.width - origin.x) / cell.x)) + 1;
    const int yMax = static_cast<int>(std::ceil((view.y + view.height - origin.y) / cell.y)) + 1;
    const Color layerColor = tilemap->GetColor();
    std::size_t drawn = 0;
    tilemap->VisitTiles(
        xMin, yMin, xMax, yMax, [&](Vector3Int position, const Tile& tile, std::uint8_t flip) {
            if (!tile.sprite) {
                return;
            }
            const Vector2 lowerLeft{origin.x + static_cast<float>(position.x) * cell.x + tile.offset.x,
                                    origin.y + static_cast<float>(position.y) * cell.y + tile.offset.y};
            const Color tint{layerColor.r * tile.color.r, layerColor.g * tile.color.g,
                             layerColor.b * tile.color.b, layerColor.a * tile.color.a};
            if (DrawSprite(renderer, camera, *tile.sprite, lowerLeft, tile.sprite->WorldSize(), flip, tint)) {
                ++drawn;
            }
        });
    SetVisible(drawn > 0);
    return drawn;
}

}  // namespace Engine::Render
