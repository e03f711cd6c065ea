#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine::Tiled {

// A custom property as Tiled stores it; the value is kept as text whatever its type.
struct Property {
    std::string name;
    std::string type = "string";
    std::string value;
};

// Custom properties of a map, layer, tile or object, in file order.
struct Properties {
    std::vector<Property> items;

    const Property* Find(std::string_view name) const;
    // The value text, or fallback when the property is absent.
    std::string Get(std::string_view name, std::string_view fallback = {}) const;
};

// Global tile ids carry Tiled's flip and rotation bits in their top four bits.
struct Gid {
    static constexpr std::uint32_t FLIPPED_HORIZONTALLY = 0x80000000u;
    static constexpr std::uint32_t FLIPPED_VERTICALLY = 0x40000000u;
    static constexpr std::uint32_t FLIPPED_DIAGONALLY = 0x20000000u;
    static constexpr std::uint32_t ROTATED_HEXAGONAL_120 = 0x10000000u;
    static constexpr std::uint32_t FLAG_MASK = 0xF0000000u;

    static constexpr std::uint32_t Id(std::uint32_t raw) { return raw & ~FLAG_MASK; }
    static constexpr std::uint32_t Flags(std::uint32_t raw) { return raw & FLAG_MASK; }
};

// One tile of a tileset that the file describes explicitly (properties, class, or its own image).
struct TileDefinition {
    std::uint32_t id = 0;  // local id within the tileset
    std::string type;      // the tile's class
    Properties properties;
    std::string imagePath;   // image collections: the tile's own image, relative to the tileset
    std::string imageTrans;  // the image's colour key as the file writes it ("ff00ff"); empty: none
    int imageWidth = 0;
    int imageHeight = 0;
};

struct Tileset {
    std::uint32_t firstGid = 1;
    std::string name;
    std::string source;  // the external .tsx path as the map names it; empty when embedded
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;
    int columns = 0;
    int tileOffsetX = 0;  // pixels every tile is drawn shifted by, x right, y down
    int tileOffsetY = 0;
    std::string imagePath;   // relative to the map; empty for an image collection
    std::string imageTrans;  // the image's colour key ("ff00ff"): pixels of that colour are transparent
    int imageWidth = 0;      // as written, or the picture's own size when the file gives none
    int imageHeight = 0;
    Properties properties;
    std::vector<TileDefinition> tiles;

    bool IsImageCollection() const { return imagePath.empty(); }
    const TileDefinition* FindTile(std::uint32_t localId) const;
};

// A rectangle of cells of an infinite map, in cell coordinates of the map (y down, as Tiled has it).
struct Chunk {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> gids;  // raw, flags kept; row by row
};

struct TileLayer {
    int id = 0;
    std::string name;
    bool visible = true;
    float opacity = 1.0f;  // the group layers' opacities above it multiplied in
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int width = 0;
    int height = 0;
    Properties properties;
    std::vector<std::uint32_t> gids;  // finite maps: width * height raw gids, row by row
    std::vector<Chunk> chunks;        // infinite maps

    // The raw gid at a map cell (Tiled coordinates), 0 when empty or outside.
    std::uint32_t GidAt(int cellX, int cellY) const;
};

enum class ObjectShape { Rectangle, Ellipse, Polygon, Polyline, Point, Tile, Text };

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct MapObject {
    int id = 0;
    std::string name;
    std::string type;  // the object's class
    float x = 0.0f;    // pixels, Tiled coordinates (y down)
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f;  // degrees, clockwise as Tiled draws it
    bool visible = true;
    std::uint32_t gid = 0;  // tile objects, raw with flags
    ObjectShape shape = ObjectShape::Rectangle;
    std::vector<Point> points;  // polygon and polyline, relative to (x, y)
    Properties properties;
    std::string templatePath;  // the object template it was made from (root-relative); empty: none
};

struct ObjectGroup {
    int id = 0;
    std::string name;
    bool visible = true;
    float opacity = 1.0f;  // the group layers' opacities above it multiplied in
    // "topdown" (the editor's default: drawn in order of y) or "index" (file order).
    std::string drawOrder = "topdown";
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    Properties properties;
    std::vector<MapObject> objects;
};

struct ImageLayer {
    int id = 0;
    std::string name;
    bool visible = true;
    float opacity = 1.0f;
    std::string imagePath;
    std::string imageTrans;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    Properties properties;
};

// Group layers are flattened: their children appear in drawing order, with the group's offset,
// visibility and opacity applied.
using Layer = std::variant<TileLayer, ObjectGroup, ImageLayer>;

// What went wrong during an import that still produced a map. Reasons are texts meant for developers.
struct ImportErrors {
    struct WrongTextureSize {
        std::string path;
        int expectedWidth = 0;
        int expectedHeight = 0;
        int actualWidth = 0;
        int actualHeight = 0;
    };
    struct DependencyError {
        std::string path;
        std::vector<std::string> reasons;
    };
    struct WrongPixelsPerUnit {
        std::string path;
        float dependencyPpu = 0.0f;
        float expectingPpu = 0.0f;
    };
    struct MissingTileSprites {
        std::string path;
        std::vector<std::uint32_t> missing;
    };

    std::vector<WrongTextureSize> wrongTextureSizes;
    std::vector<std::string> missingDependencies;
    std::vector<DependencyError> dependencyErrors;
    std::vector<WrongPixelsPerUnit> wrongPixelsPerUnit;
    std::vector<MissingTileSprites> missingTileSprites;
    std::vector<std::string> genericErrors;
    std::vector<std::string> missingTags;
    std::vector<std::string> missingLayers;
    std::vector<std::string> missingSortingLayers;

    bool Empty() const;
    // A one-line summary, e.g. "2 missing dependencies, 1 generic error"; "none" when empty.
    std::string Summary() const;
};

struct Map {
    std::string version;
    std::string tiledVersion;
    std::string orientation = "orthogonal";
    std::string renderOrder = "right-down";
    int width = 0;  // cells; for infinite maps the size Tiled records (chunks may lie outside)
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    bool infinite = false;
    Properties properties;
    std::vector<Tileset> tilesets;  // ordered by firstGid
    std::vector<Layer> layers;      // drawing order, bottom first

    // The tileset that holds a gid (flags ignored), or null.
    const Tileset* TilesetFor(std::uint32_t gid) const;
};

}  // namespace Engine::Tiled
