/*
 * Answers lookups on the plain data of an imported map by linear scans that change nothing and
 * report a miss as null, 0 or a fallback. A cell leads to its tile in steps: GidAt gives the raw
 * gid with its flip flags, TilesetFor strips the flags and picks the tileset, and the stripped gid
 * minus firstGid is the local id that FindTile takes.
 */
#include "engine/tiled/TiledMap.h"

#include <algorithm>

namespace Engine::Tiled {

const Property* Properties::Find(std::string_view name) const {
    for (const Property& property : items) {
        if (property.name == name) {
            return &property;
        }
    }
    return nullptr;
}

std::string Properties::Get(std::string_view name, std::string_view fallback) const {
    const Property* property = Find(name);
    return property != nullptr ? property->value : std::string(fallback);
}

// Null is also the normal answer for a tile that the file does not describe explicitly.
const TileDefinition* Tileset::FindTile(std::uint32_t localId) const {
    for (const TileDefinition& tile : tiles) {
        if (tile.id == localId) {
            return &tile;
        }
    }
    return nullptr;
}

std::uint32_t TileLayer::GidAt(int cellX, int cellY) const {
    if (chunks.empty()) {
        if (cellX < 0 || cellY < 0 || cellX >= width || cellY >= height) {
            return 0;
        }
        // Row by row: in a layer 10 wide, cell (3, 2) is index 23.
        const std::size_t index = static_cast<std::size_t>(cellY) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(cellX);
        return index < gids.size() ? gids[index] : 0;
    }
    for (const Chunk& chunk : chunks) {
        // Chunks may start at negative cells, so the index counts from the chunk's corner: with x
        // = -16, cell -15 is column 1.
        if (cellX >= chunk.x && cellY >= chunk.y && cellX < chunk.x + chunk.width &&
            cellY < chunk.y + chunk.height) {
            const std::size_t index =
                static_cast<std::size_t>(cellY - chunk.y) * static_cast<std::size_t>(chunk.width) +
                static_cast<std::size_t>(cellX - chunk.x);
            return index < chunk.gids.size() ? chunk.gids[index] : 0;
        }
    }
    return 0;
}

bool ImportErrors::Empty() const {
    return wrongTextureSizes.empty() && missingDependencies.empty() && dependencyErrors.empty() &&
           wrongPixelsPerUnit.empty() && missingTileSprites.empty() && genericErrors.empty() &&
           missingTags.empty() && missingLayers.empty() && missingSortingLayers.empty();
}

std::string ImportErrors::Summary() const {
    std::string summary;
    auto add = [&summary](std::size_t count, const char* what) {
        if (count == 0) {
            return;
        }
        if (!summary.empty()) {
            summary += ", ";
        }
        // Counts records, not their contents: one tileset lacking five sprites adds 1.
        summary += std::to_string(count) + " " + what;
    };
    add(wrongTextureSizes.size(), "wrong texture sizes");
    add(missingDependencies.size(), "missing dependencies");
    add(dependencyErrors.size(), "dependency errors");
    add(wrongPixelsPerUnit.size(), "wrong pixels per unit");
    add(missingTileSprites.size(), "textures with missing tile sprites");
    add(genericErrors.size(), "generic errors");
    add(missingTags.size(), "missing tags");
    add(missingLayers.size(), "missing layers");
    add(missingSortingLayers.size(), "missing sorting layers");
    return summary.empty() ? "none" : summary;
}

const Tileset* Map::TilesetFor(std::uint32_t gid) const {
    const std::uint32_t id = Gid::Id(gid);
    if (id == 0) {
        return nullptr;
    }
    const Tileset* found = nullptr;
    for (const Tileset& tileset : tilesets) {
        // The greatest firstGid not above the id wins: with tilesets at 1 and 101, gid 100 belongs
        // to the first and 101 to the second. There is no upper bound, so an id past the last tile
        // still finds its tileset.
        if (tileset.firstGid <= id && (found == nullptr || tileset.firstGid > found->firstGid)) {
            found = &tileset;
        }
    }
    return found;
}

}  // namespace Engine::Tiled
