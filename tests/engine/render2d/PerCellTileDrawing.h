/*
 * Works out which cells the camera can see from the view rectangle, the layer's origin and its
 * cell size, then visits those tiles and draws them one by one. The returned count covers the
 * tiles for which DrawSprite reported a draw, so it can be compared with the count of another
 * renderer.
 */
#pragma once
#include "engine/render/Camera2D.h"
#include "engine/render/SpriteDrawing.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace TileDrawing {

// A tile layer drawn the plain way: every visible cell converted to the screen and drawn on its own
// through DrawSprite. TilemapRenderer must give these pixels; the benchmark measures against it.
inline std::size_t DrawPerCell(Engine::Render::Renderer& renderer, const Engine::Render::Camera2D& camera,
                               const Engine::Render::Tilemap& tilemap) {
    using Engine::Render::TilemapRenderer;
    const Engine::Vector3 cell = tilemap.CellSize();
    const Engine::Vector3 origin = tilemap.transform().Position();
    const Engine::Rect view = camera.VisibleWorldRect();
    // Floor rounds towards negative infinity where a bare cast would round towards zero. With the
    // view starting at -1.3, an origin of 0.3 and cells 0.75 wide, -1.6 / 0.75 = -2.13 gives cell
    // -3, which the left edge cuts through. The overdraw goes further out because a picture larger
    // than its cell can reach into view from outside.
    const int xMin =
        static_cast<int>(std::floor((view.x - origin.x) / cell.x)) - TilemapRenderer::OVERDRAW_CELLS;
    const int yMin =
        static_cast<int>(std::floor((view.y - origin.y) / cell.y)) - TilemapRenderer::OVERDRAW_CELLS;
    const int xMax = static_cast<int>(std::ceil((view.x + view.width - origin.x) / cell.x)) + 1;
    const int yMax = static_cast<int>(std::ceil((view.y + view.height - origin.y) / cell.y)) + 1;
    const Engine::Color layer = tilemap.GetColor();
    std::size_t drawn = 0;
    tilemap.VisitTiles(xMin, yMin, xMax, yMax,
                       [&](Engine::Vector3Int position, const Engine::Render::Tile& tile, std::uint8_t flip) {
                           if (!tile.sprite) {
                               return;
                           }
                           const Engine::Vector2 lowerLeft{
                               origin.x + static_cast<float>(position.x) * cell.x + tile.offset.x,
                               origin.y + static_cast<float>(position.y) * cell.y + tile.offset.y};
                           // Layer and tile colours multiply channel by channel, so either alpha
                           // at zero hides the tile. A layer of {0.9, 1, 0.8, 0.75} over a tile of
                           // {1, 0.5, 0.25, 0.8} gives {0.9, 0.5, 0.2, 0.6}.
                           const Engine::Color tint{layer.r * tile.color.r, layer.g * tile.color.g,
                                                    layer.b * tile.color.b, layer.a * tile.color.a};
                           if (Engine::Render::DrawSprite(renderer, camera, *tile.sprite, lowerLeft,
                                                          tile.sprite->WorldSize(), flip, tint)) {
                               ++drawn;
                           }
                       });
    return drawn;
}

}  // namespace TileDrawing
