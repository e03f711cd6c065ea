/*
 * Turns the collision layers of a map file into wall rectangles. LoadMapWalls checks the slug,
 * reads and imports the file, and passes each row of cells to AddRow, which appends the merged
 * walls to one shared list. Refused slugs, missing files and failed imports give nullopt with a
 * reason, while a map without a collision layer gives an empty list.
 */
#include "devserver/gameserver/MapWalls.h"

#include "engine/core/Text.h"
#include "engine/tiled/TmxImporter.h"

#include <fstream>
#include <iterator>
#include <variant>

namespace Devserver::Nakama {

namespace {

constexpr const char* COLLISION_LAYER = "collision";

// Gives nullopt only when the file cannot be opened; an empty file gives an empty vector.
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The slug names a folder below the maps folder; anything that could step out of it is refused.
bool IsPlainName(const std::string& slug) {
    // Dots are allowed characters, so these two names would pass the loop below and have to be
    // refused here. Separators are not in the allowed set.
    if (slug.empty() || slug == "." || slug == "..") {
        return false;
    }
    for (const char c : slug) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Adds one row of cells (Tiled coordinates) as merged runs of walls.
void AddRow(std::vector<ServerWall>& walls, const std::vector<std::uint32_t>& gids, std::size_t rowStart,
            int width, int firstColumn, int row, double offsetX, double offsetY) {
    // A cell with id 0 is empty and ends a run. Ids 0 5 5 0 7 in row 2, with first column 0 and no
    // offset, give a wall at x 1 of width 2 and one at x 4 of width 1, both at y -3.
    int column = 0;
    while (column < width) {
        if (Engine::Tiled::Gid::Id(gids[rowStart + static_cast<std::size_t>(column)]) == 0) {
            ++column;
            continue;
        }
        const int start = column;
        while (column < width &&
               Engine::Tiled::Gid::Id(gids[rowStart + static_cast<std::size_t>(column)]) != 0) {
            ++column;
        }
        walls.push_back({static_cast<double>(firstColumn + start) + offsetX,
                         static_cast<double>(-1 - row) + offsetY, static_cast<double>(column - start), 1.0});
    }
}

}  // namespace

std::optional<std::vector<ServerWall>> LoadMapWalls(const std::filesystem::path& mapsDirectory,
                                                    const std::string& slug, std::string& problem) {
    if (!IsPlainName(slug)) {
        problem = "the location slug is not a folder name";
        return std::nullopt;
    }
    const std::filesystem::path file = mapsDirectory / slug / (slug + ".tmx");
    const auto bytes = ReadBytes(file);
    if (!bytes) {
        problem = "no map file " + file.string();
        return std::nullopt;
    }
    // Paths handed to the resolver are root-relative and never leave the root (see ImportMap).
    const Engine::Tiled::FileResolver resolver = [&mapsDirectory](const std::string& path) {
        return ReadBytes(mapsDirectory / path);
    };
    Engine::Tiled::Map map;
    try {
        // The importer gets a view into `bytes`, which stays alive for the whole call.
        map = Engine::Tiled::ImportMap(
                  std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), resolver, {},
                  slug)
                  .map;
    } catch (const Engine::Tiled::ImportFailed& failure) {
        problem = "map " + file.string() + " cannot be read: " + failure.what();
        return std::nullopt;
    }
    std::vector<ServerWall> walls;
    // Layer offsets are divided by the tile size to get cell units: 16 with tiles of 32 moves the
    // walls by 0.5. A size of zero or less counts as 1, which avoids a division by zero. The y
    // offset changes sign because y points up here.
    const double unitX = map.tileWidth > 0 ? map.tileWidth : 1.0;
    const double unitY = map.tileHeight > 0 ? map.tileHeight : 1.0;
    for (const Engine::Tiled::Layer& layer : map.layers) {
        const auto* tiles = std::get_if<Engine::Tiled::TileLayer>(&layer);
        if (tiles == nullptr || !Engine::Text::EqualsIgnoreCase(tiles->name, COLLISION_LAYER)) {
            continue;
        }
        const double offsetX = tiles->offsetX / unitX;
        const double offsetY = -tiles->offsetY / unitY;
        // A layer without chunks keeps its cells in one array, row after row, so row times width
        // is the index of a row's first cell.
        if (tiles->chunks.empty()) {
            for (int row = 0; row < tiles->height; ++row) {
                AddRow(walls, tiles->gids,
                       static_cast<std::size_t>(row) * static_cast<std::size_t>(tiles->width), tiles->width,
                       0, row, offsetX, offsetY);
            }
        }
        // A chunk has its own array, indexed from its own corner, and its x and y place it in the
        // map. With chunk.y 16, row 3 is map row 19, so y is -20. Runs are not merged across chunk
        // borders.
        for (const Engine::Tiled::Chunk& chunk : tiles->chunks) {
            for (int row = 0; row < chunk.height; ++row) {
                AddRow(walls, chunk.gids,
                       static_cast<std::size_t>(row) * static_cast<std::size_t>(chunk.width), chunk.width,
                       chunk.x, chunk.y + row, offsetX, offsetY);
            }
        }
    }
    return walls;
}

}  // namespace Devserver::Nakama
