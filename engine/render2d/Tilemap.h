#pragma once
#include "engine/core/Math.h"
#include "engine/render/Tile.h"
#include "engine/scene/Component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine::Render {

// An integer box of cells: position is the lowest corner, size the extent (max = position + size,
// excluded).
struct BoundsInt {
    Vector3Int position;
    Vector3Int size;

    int xMin() const { return position.x; }
    int yMin() const { return position.y; }
    int xMax() const { return position.x + size.x; }
    int yMax() const { return position.y + size.y; }
    bool operator==(const BoundsInt&) const = default;
};

// One layer of tiles on a grid: each cell holds a tile asset (or nothing) and its flip flags. Cells are
// stored in square chunks, so a layer costs memory for the areas that hold tiles and a lookup of a
// region touches only the chunks that cover it. Cell (x, y) covers the world rectangle from
// origin + (x, y) × cell size, y up; the origin is the layer object's world position. Only z = 0 is
// stored. Main thread only.
class Tilemap final : public Engine::Scene::Component {
public:
    static constexpr int CHUNK = 16;

    // Sets the tile of a cell (null clears it) with its flip flags. The cell bounds grow to take it in.
    void SetTile(Vector3Int cell, std::shared_ptr<Tile> tile, std::uint8_t flip = TileFlip::NONE);
    // The tile asset of a cell, or null.
    Tile* GetTile(Vector3Int cell) const;
    std::shared_ptr<Tile> GetTileShared(Vector3Int cell) const;
    bool HasTile(Vector3Int cell) const { return GetTile(cell) != nullptr; }
    // The sprite of the cell's tile, or null when the cell is empty or its tile has none.
    Sprite* GetSprite(Vector3Int cell) const;
    std::uint8_t GetFlip(Vector3Int cell) const;
    void SetFlip(Vector3Int cell, std::uint8_t flip);
    void ClearAllTiles();

    // The box that holds every cell set since the last CompressBounds (cleared cells do not shrink it).
    BoundsInt CellBounds() const { return bounds; }
    // Shrinks the cell bounds to the cells that hold tiles (empty: a zero box at the origin).
    void CompressBounds();
    // The number of different tile assets placed on the layer.
    std::size_t GetUsedTilesCount() const;
    // The number of cells that hold a tile.
    std::size_t TileCount() const { return tileCount; }
    std::size_t ChunkCount() const { return chunks.size(); }

    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }

    // Cell size from the Grid in the parents (1 × 1 when there is none).
    Vector3 CellSize() const;
    // The world position of a cell's lower-left corner.
    Vector3 CellToWorld(Vector3Int cell) const;
    Vector3Int WorldToCell(Vector3 world) const;

    // Calls visit for each cell with a tile inside [xMin, xMax) × [yMin, yMax), rows from the top down
    // and cells left to right in a row, touching only the chunks that cover the region.
    void VisitTiles(int xMin, int yMin, int xMax, int yMax,
                    const std::function<void(Vector3Int, const Tile&, std::uint8_t)>& visit) const;

private:
    struct Cell {
        std::uint32_t tile = 0;  // index + 1 in palette; 0 = empty
        std::uint8_t flip = 0;
    };
    struct Chunk {
        Cell cells[CHUNK * CHUNK];
        int count = 0;
    };
    static std::int64_t Key(int chunkX, int chunkY);
    const Cell* Find(Vector3Int cell) const;

    std::unordered_map<std::int64_t, std::unique_ptr<Chunk>> chunks;
    std::vector<std::shared_ptr<Tile>> palette;
    std::vector<std::size_t> paletteUses;
    std::unordered_map<const Tile*, std::uint32_t> paletteIndex;
    BoundsInt bounds;
    bool boundsEmpty = true;
    std::size_t tileCount = 0;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace Engine::Render
