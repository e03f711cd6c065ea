#pragma once
#include "engine/tiled/TiledMap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Tiled {

// An import that produced no map: not XML, not an orthogonal map, an unknown encoding, data that does
// not match its layer, or sizes beyond the limits. The text says what and where.
class ImportFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gives the bytes of a file (tilesets, images), or nothing when there is no such file. The path is
// relative to the resolver's root (the folder the map's folder is given in), normalised ("a/../b" →
// "b") and never absolute; a reference that would leave the root is not resolved at all.
using FileResolver = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;

// Bounds checked before anything is allocated from a count read in a file.
struct ImportLimits {
    std::int64_t maxCellsPerLayer = 1ll << 24;
    std::size_t maxLayers = 512;
    std::size_t maxTilesets = 256;
    std::size_t maxObjects = 200000;
    std::size_t maxChunks = 1u << 16;
};

struct ImportResult {
    Map map;
    ImportErrors errors;
};

// Imports a map in the TMX format as Tiled 1.8 writes it: orthogonal; layer data in CSV, in base64
// plain or compressed with zlib, gzip or zstd, or as XML tiles; finite and infinite (chunked) maps;
// embedded and external (.tsx) tilesets, image collections; tile, object, image and group layers;
// custom properties kept as text. Problems with dependencies (a missing tileset or image, an image of
// another size than the tileset says) are recorded in the result's errors and the map still imports.
// Throws ImportFailed when no map can be made. mapFolder is the map's own folder below the resolver's
// root ("shelter" for "shelter/shelter.tmx"), so that "../common/terrain.tsx" resolves to
// "common/terrain.tsx"; the paths recorded in the map (tileset sources, images, errors) are root-relative.
ImportResult ImportMap(std::string_view tmxText, const FileResolver& resolver,
                       const ImportLimits& limits = {}, std::string_view mapFolder = {});

// "a/b/../c" relative to base folder "maps" → "maps/a/c"; nothing when the result would be absolute or
// leave the root.
std::optional<std::string> ResolveRelativePath(std::string_view baseFolder, std::string_view relative);

// The pixel size recorded in a PNG's header, or nothing when the bytes are not a PNG.
std::optional<std::pair<int, int>> PngSize(const std::vector<std::uint8_t>& bytes);

}  // namespace Engine::Tiled
