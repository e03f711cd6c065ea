/*
 * Draws the visible part of one tile layer as batches of texture copies. Draw turns the camera's
 * view into a range of cells and visits the tiles in it; the first visited cell of a tile asset
 * fills a cache entry with its tint, source rectangle and the edge tables it uses. Later cells
 * read their screen rectangle from those tables and join the current batch, which is sent when
 * texture or tint changes. The caches live in Scratch and are rebuilt for each draw, because the
 * edges depend on the camera.
 */
#include "engine/render2d/TilemapRenderer.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteDrawing.h"
#include "engine/render/TextureAsset.h"
#include "engine/render2d/Tilemap.h"
#include "engine/scene/GameObject.h"

#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Engine::Render {

namespace {

// The whole-pixel edges of every visible column (or row) for pictures of one offset and size along
// that axis: low is the edge at the lower world coordinate of a cell, high the other. Each edge is the
// value DrawSprite rounds for that cell, computed by the same expression.
struct AxisEdges {
    float offset = 0.0f;
    float size = 0.0f;
    std::vector<float> low;
    std::vector<float> high;
};

// What a draw needs of one tile asset, found on its first visible cell.
struct ResolvedTile {
    Color tint;
    int sourceX = 0;
    int sourceY = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    std::size_t columnEdges = 0;
    std::size_t rowEdges = 0;
    // Tells a lookup that gave null from one not made yet, so a missing texture is asked for once
    // per tile asset and draw.
    bool textureLooked = false;
    const Texture* texture = nullptr;
};

int SourcePixel(float value) {
    return static_cast<int>(std::lround(value));
}

bool SameTint(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

struct TilemapRenderer::Scratch {
    std::vector<AxisEdges> columns;
    std::vector<AxisEdges> rows;
    std::vector<ResolvedTile> tiles;
    std::unordered_map<const Tile*, std::size_t> tileIndex;
    std::vector<TextureCopy> batch;
};

// Defined here, like the destructor, because unique_ptr needs the complete Scratch type to delete
// it.
TilemapRenderer::TilemapRenderer() : scratch(std::make_unique<Scratch>()) {}

TilemapRenderer::~TilemapRenderer() = default;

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
    // The low sides get the wider margin, which suits sprites that reach right and up from their
    // cell's corner. With origin 0, cell size 1 and a view from 3.5 to 7.5, xMin is 3 - 2 = 1 and
    // xMax is 8 + 1 = 9, excluded: cells 1 to 8 are visited.
    const int xMin = static_cast<int>(std::floor((view.x - origin.x) / cell.x)) - OVERDRAW_CELLS;
    const int yMin = static_cast<int>(std::floor((view.y - origin.y) / cell.y)) - OVERDRAW_CELLS;
    const int xMax = static_cast<int>(std::ceil((view.x + view.width - origin.x) / cell.x)) + 1;
    const int yMax = static_cast<int>(std::ceil((view.y + view.height - origin.y) / cell.y)) + 1;
    // Guards the casts to an unsigned count below, where a negative difference would become a huge
    // one.
    if (xMin >= xMax || yMin >= yMax) {
        SetVisible(false);
        return 0;
    }
    const Color layerColor = tilemap->GetColor();
    const auto columnCount = static_cast<std::size_t>(xMax - xMin);
    const auto rowCount = static_cast<std::size_t>(yMax - yMin);
    const auto viewWidth = static_cast<float>(camera.width);
    const auto viewHeight = static_cast<float>(camera.height);

    Scratch& work = *scratch;
    work.columns.clear();
    work.rows.clear();
    work.tiles.clear();
    work.tileIndex.clear();
    work.batch.clear();

    // A cell's lower-left corner is origin + index × cell + offset, as DrawSprite is given it.
    auto edgesFor = [](std::vector<AxisEdges>& axes, float offset, float size, auto&& fill) {
        // Offset and size must match exactly; tiles that agree in both share one table, so a layer
        // of equally sized tiles without offsets fills one column table and one row table.
        for (std::size_t i = 0; i < axes.size(); ++i) {
            if (axes[i].offset == offset && axes[i].size == size) {
                return i;
            }
        }
        axes.push_back({offset, size, {}, {}});
        fill(axes.back());
        return axes.size() - 1;
    };
    auto fillColumns = [&](AxisEdges& edges) {
        edges.low.resize(columnCount);
        edges.high.resize(columnCount);
        for (std::size_t i = 0; i < columnCount; ++i) {
            // Entry i belongs to cell xMin + i. World y is passed as zero below, so the result
            // relies on screen x not depending on world y.
            const float left =
                origin.x + static_cast<float>(xMin + static_cast<int>(i)) * cell.x + edges.offset;
            // Both edges are rounded instead of an edge and a width, so adjoining sprites meet:
            // edges at 10.4, 20.8 and 31.2 become 10, 21 and 31, giving widths of 11 and 10 with
            // no gap.
            edges.low[i] = std::round(camera.WorldToScreen({left, 0.0f}).x);
            edges.high[i] = std::round(camera.WorldToScreen({left + edges.size, 0.0f}).x);
        }
    };
    auto fillRows = [&](AxisEdges& edges) {
        edges.low.resize(rowCount);
        edges.high.resize(rowCount);
        for (std::size_t i = 0; i < rowCount; ++i) {
            const float bottom =
                origin.y + static_cast<float>(yMin + static_cast<int>(i)) * cell.y + edges.offset;
            edges.low[i] = std::round(camera.WorldToScreen({0.0f, bottom}).y);
            edges.high[i] = std::round(camera.WorldToScreen({0.0f, bottom + edges.size}).y);
        }
    };

    const Texture* batchTexture = nullptr;
    Color batchTint;
    // Sends the collected run and empties it. It must run before batchTexture or batchTint
    // changes, as the waiting copies belong to the old pair.
    auto flush = [&]() {
        if (batchTexture != nullptr && !work.batch.empty()) {
            renderer.DrawTextureCopies(*batchTexture, work.batch, batchTint);
        }
        work.batch.clear();
    };

    const Tile* lastTile = nullptr;
    ResolvedTile* last = nullptr;
    std::size_t drawn = 0;
    tilemap->VisitTiles(
        xMin, yMin, xMax, yMax, [&](Vector3Int position, const Tile& tile, std::uint8_t flip) {
            const Sprite* sprite = tile.sprite.get();
            if (sprite == nullptr || !sprite->texture) {
                return;
            }
            // A run of the same asset skips the map. The pointer in last stays valid across the
            // run because tiles grows only inside this block, and it is taken again afterwards.
            if (&tile != lastTile) {
                const auto [found, added] = work.tileIndex.try_emplace(&tile, work.tiles.size());
                if (added) {
                    const Vector2 size = sprite->WorldSize();
                    ResolvedTile resolved;
                    resolved.tint = {layerColor.r * tile.color.r, layerColor.g * tile.color.g,
                                     layerColor.b * tile.color.b, layerColor.a * tile.color.a};
                    resolved.sourceX = SourcePixel(sprite->rect.x);
                    resolved.sourceY = SourcePixel(sprite->rect.y);
                    resolved.sourceWidth = SourcePixel(sprite->rect.width);
                    resolved.sourceHeight = SourcePixel(sprite->rect.height);
                    resolved.columnEdges = edgesFor(work.columns, tile.offset.x, size.x, fillColumns);
                    resolved.rowEdges = edgesFor(work.rows, tile.offset.y, size.y, fillRows);
                    work.tiles.push_back(resolved);
                }
                lastTile = &tile;
                last = &work.tiles[found->second];
            }
            ResolvedTile& resolved = *last;
            if (resolved.tint.a <= 0.0f) {
                return;
            }
            const AxisEdges& columns = work.columns[resolved.columnEdges];
            const AxisEdges& rows = work.rows[resolved.rowEdges];
            const auto column = static_cast<std::size_t>(position.x - xMin);
            const auto row = static_cast<std::size_t>(position.y - yMin);
            const float left = columns.low[column];
            const float right = columns.high[column];
            // Screen y runs down while world y runs up, so a cell's high edge is its top.
            const float top = rows.high[row];
            const float bottom = rows.low[row];
            // Drops pictures that round to no pixels and margin cells that stay outside the view,
            // before their texture is looked up.
            if (right <= left || bottom <= top || right <= 0.0f || bottom <= 0.0f || left >= viewWidth ||
                top >= viewHeight) {
                return;
            }
            if (!resolved.textureLooked) {
                resolved.texture = sprite->texture->TextureFor(renderer);
                resolved.textureLooked = true;
            }
            if (resolved.texture == nullptr) {
                return;
            }
            // Only consecutive cells are merged, which keeps the visiting order: textures A, A, B,
            // A make three batches. The first drawn cell always enters here, since batchTexture
            // starts null.
            if (resolved.texture != batchTexture || !SameTint(resolved.tint, batchTint)) {
                flush();
                batchTexture = resolved.texture;
                batchTint = resolved.tint;
            }
            const FlipDrawing mirrored = ToFlipDrawing(flip);
            work.batch.push_back({resolved.sourceX,
                                  resolved.sourceY,
                                  resolved.sourceWidth,
                                  resolved.sourceHeight,
                                  {left, top, right - left, bottom - top},
                                  mirrored.angleDegrees,
                                  mirrored.flipX,
                                  mirrored.flipY});
            ++drawn;
        });
    // The last run has no later change to send it.
    flush();
    SetVisible(drawn > 0);
    return drawn;
}

}  // namespace Engine::Render
