/*
 * Stores a sparse grid of tiles in square chunks, created when their first tile is set and erased
 * when their last one goes. A cell holds a number instead of a pointer: 0 for empty, otherwise the
 * tile's palette position plus one, next to its flip flags. SetTile keeps the counts and bounds in
 * step with the cells, and single-cell reads go through Find. Only cells with z 0 can hold a tile.
 * VisitTiles walks a rectangle of cells, and the world conversions use the cell size of a Grid
 * when one is found.
 */
#include "engine/render2d/Tilemap.h"

#include "engine/render2d/Grid.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render {
namespace {

// Rounds toward negative infinity, where C++ division rounds toward zero. FloorDiv(-1, 16) is -1,
// not 0, so cells left of the origin do not share a chunk with those right of it.
int FloorDiv(int value, int divisor) {
    int quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) {
        --quotient;
    }
    return quotient;
}

// Counterpart of FloorDiv for a positive divisor: Mod(-1, 16) is 15, and FloorDiv times the
// divisor plus Mod gives the value back.
int Mod(int value, int divisor) {
    const int rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

}  // namespace

// chunkX fills the high 32 bits and chunkY the low ones. Going through uint32_t keeps a negative
// chunkY from spreading its sign bits over chunkX: (1, -1) gives 0x1FFFFFFFF.
std::int64_t Tilemap::Key(int chunkX, int chunkY) {
    return (static_cast<std::int64_t>(chunkX) << 32) ^
           static_cast<std::int64_t>(static_cast<std::uint32_t>(chunkY));
}

const Tilemap::Cell* Tilemap::Find(Vector3Int cell) const {
    if (cell.z != 0) {
        return nullptr;
    }
    const auto found = chunks.find(Key(FloorDiv(cell.x, CHUNK), FloorDiv(cell.y, CHUNK)));
    if (found == chunks.end()) {
        return nullptr;
    }
    return &found->second->cells[Mod(cell.y, CHUNK) * CHUNK + Mod(cell.x, CHUNK)];
}

void Tilemap::SetTile(Vector3Int cell, std::shared_ptr<Tile> tile, std::uint8_t flip) {
    if (cell.z != 0) {
        return;
    }
    const std::int64_t key = Key(FloorDiv(cell.x, CHUNK), FloorDiv(cell.y, CHUNK));
    auto found = chunks.find(key);
    if (found == chunks.end()) {
        // Erasing in a chunk that does not exist must not create one.
        if (!tile) {
            return;
        }
        found = chunks.emplace(key, std::make_unique<Chunk>()).first;
    }
    Chunk& chunk = *found->second;
    Cell& slot = chunk.cells[Mod(cell.y, CHUNK) * CHUNK + Mod(cell.x, CHUNK)];
    // The old tile leaves all the counts first, so replacing and erasing share this step and
    // nothing is counted twice.
    if (slot.tile != 0) {
        --paletteUses[slot.tile - 1];
        --chunk.count;
        --tileCount;
        slot = {};
    }
    if (!tile) {
        // The erase destroys the chunk, so chunk and slot must not be used after it.
        if (chunk.count == 0) {
            chunks.erase(found);
        }
        return;
    }
    // Tiles are told apart by address. The palette keeps each one alive, so its address cannot
    // pass to another tile, and an entry stays even at zero uses because removing it would shift
    // the numbers stored in cells.
    auto index = paletteIndex.find(tile.get());
    if (index == paletteIndex.end()) {
        palette.push_back(tile);
        paletteUses.push_back(0);
        index = paletteIndex.emplace(tile.get(), static_cast<std::uint32_t>(palette.size())).first;
    }
    slot.tile = index->second;
    slot.flip = flip;
    ++paletteUses[slot.tile - 1];
    ++chunk.count;
    ++tileCount;
    // Bounds only grow here; erasing tiles leaves them alone until CompressBounds. The maximum is
    // exclusive, hence the + 1: tiles at x 2 and 5 give xMin 2, xMax 6 and width 4.
    if (boundsEmpty) {
        bounds = {{cell.x, cell.y, 0}, {1, 1, 1}};
        boundsEmpty = false;
    } else {
        const int xMin = std::min(bounds.xMin(), cell.x);
        const int yMin = std::min(bounds.yMin(), cell.y);
        const int xMax = std::max(bounds.xMax(), cell.x + 1);
        const int yMax = std::max(bounds.yMax(), cell.y + 1);
        bounds = {{xMin, yMin, 0}, {xMax - xMin, yMax - yMin, 1}};
    }
}

Tile* Tilemap::GetTile(Vector3Int cell) const {
    const Cell* found = Find(cell);
    return found != nullptr && found->tile != 0 ? palette[found->tile - 1].get() : nullptr;
}

std::shared_ptr<Tile> Tilemap::GetTileShared(Vector3Int cell) const {
    const Cell* found = Find(cell);
    return found != nullptr && found->tile != 0 ? palette[found->tile - 1] : nullptr;
}

Sprite* Tilemap::GetSprite(Vector3Int cell) const {
    const Tile* tile = GetTile(cell);
    return tile != nullptr ? tile->sprite.get() : nullptr;
}

std::uint8_t Tilemap::GetFlip(Vector3Int cell) const {
    const Cell* found = Find(cell);
    return found != nullptr && found->tile != 0 ? found->flip : TileFlip::NONE;
}

void Tilemap::SetFlip(Vector3Int cell, std::uint8_t flip) {
    if (Cell* found = const_cast<Cell*>(Find(cell)); found != nullptr && found->tile != 0) {
        found->flip = flip;
    }
}

void Tilemap::ClearAllTiles() {
    chunks.clear();
    palette.clear();
    paletteUses.clear();
    paletteIndex.clear();
    tileCount = 0;
    bounds = {};
    boundsEmpty = true;
}

void Tilemap::CompressBounds() {
    boundsEmpty = true;
    bounds = {};
    for (const auto& [key, chunk] : chunks) {
        // Undoes Key: the shift brings back chunkX with its sign, and the cast through int32_t
        // restores a negative chunkY.
        const int chunkX = static_cast<int>(key >> 32);
        const int chunkY = static_cast<int>(static_cast<std::int32_t>(key & 0xFFFFFFFF));
        for (int i = 0; i < CHUNK * CHUNK; ++i) {
            if (chunk->cells[i].tile == 0) {
                continue;
            }
            const int x = chunkX * CHUNK + i % CHUNK;
            const int y = chunkY * CHUNK + i / CHUNK;
            if (boundsEmpty) {
                bounds = {{x, y, 0}, {1, 1, 1}};
                boundsEmpty = false;
                continue;
            }
            const int xMin = std::min(bounds.xMin(), x);
            const int yMin = std::min(bounds.yMin(), y);
            const int xMax = std::max(bounds.xMax(), x + 1);
            const int yMax = std::max(bounds.yMax(), y + 1);
            bounds = {{xMin, yMin, 0}, {xMax - xMin, yMax - yMin, 1}};
        }
    }
}

// Palette entries with no uses left are skipped, so the result can be smaller than the palette.
std::size_t Tilemap::GetUsedTilesCount() const {
    return static_cast<std::size_t>(
        std::count_if(paletteUses.begin(), paletteUses.end(), [](std::size_t uses) { return uses > 0; }));
}

Vector3 Tilemap::CellSize() const {
    const Grid* grid = gameObject().GetComponentInParent<Grid>();
    return grid != nullptr ? grid->CellSize() : Vector3{1.0f, 1.0f, 0.0f};
}

Vector3 Tilemap::CellToWorld(Vector3Int cell) const {
    const Vector3 size = CellSize();
    return transform().TransformPoint(
        {static_cast<float>(cell.x) * size.x, static_cast<float>(cell.y) * size.y, 0.0f});
}

Vector3Int Tilemap::WorldToCell(Vector3 world) const {
    const Vector3 size = CellSize();
    const Vector3 local = transform().InverseTransformPoint(world);
    // floor puts a local -0.5 in cell -1, where a plain cast would give 0. A zero cell size counts
    // as 1 to avoid dividing by zero.
    return {static_cast<int>(std::floor(local.x / (size.x == 0.0f ? 1.0f : size.x))),
            static_cast<int>(std::floor(local.y / (size.y == 0.0f ? 1.0f : size.y))), 0};
}

// The maxima are exclusive. visit must not set or clear tiles, because rowChunks holds plain
// pointers to chunks that SetTile may erase.
void Tilemap::VisitTiles(int xMin, int yMin, int xMax, int yMax,
                         const std::function<void(Vector3Int, const Tile&, std::uint8_t)>& visit) const {
    if (xMin >= xMax || yMin >= yMax || chunks.empty()) {
        return;
    }
    const int chunkXMin = FloorDiv(xMin, CHUNK);
    const int chunkXMax = FloorDiv(xMax - 1, CHUNK);
    const int chunkYMin = FloorDiv(yMin, CHUNK);
    const int chunkYMax = FloorDiv(yMax - 1, CHUNK);
    // Row by row from the top, as the map editor draws; each row of chunks is looked up once.
    std::vector<const Chunk*> rowChunks(static_cast<std::size_t>(chunkXMax - chunkXMin + 1));
    for (int chunkY = chunkYMax; chunkY >= chunkYMin; --chunkY) {
        bool any = false;
        for (int chunkX = chunkXMin; chunkX <= chunkXMax; ++chunkX) {
            const auto found = chunks.find(Key(chunkX, chunkY));
            const Chunk* chunk = found == chunks.end() ? nullptr : found->second.get();
            rowChunks[static_cast<std::size_t>(chunkX - chunkXMin)] = chunk;
            any = any || chunk != nullptr;
        }
        if (!any) {
            continue;
        }
        // The outermost chunks may reach beyond the rectangle, so rows here and columns below are
        // clipped to it; yMax - 1 is the last row included.
        const int rowTop = std::min(yMax - 1, chunkY * CHUNK + CHUNK - 1);
        const int rowBottom = std::max(yMin, chunkY * CHUNK);
        for (int y = rowTop; y >= rowBottom; --y) {
            for (int chunkX = chunkXMin; chunkX <= chunkXMax; ++chunkX) {
                const Chunk* chunk = rowChunks[static_cast<std::size_t>(chunkX - chunkXMin)];
                if (chunk == nullptr) {
                    continue;
                }
                const int left = std::max(xMin, chunkX * CHUNK);
                const int right = std::min(xMax, chunkX * CHUNK + CHUNK);
                const Cell* row = &chunk->cells[Mod(y, CHUNK) * CHUNK];
                for (int x = left; x < right; ++x) {
                    const Cell& cell = row[Mod(x, CHUNK)];
                    if (cell.tile != 0) {
                        visit({x, y, 0}, *palette[cell.tile - 1], cell.flip);
                    }
                }
            }
        }
    }
}

}  // namespace Engine::Render
