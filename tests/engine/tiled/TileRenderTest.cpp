/*
 * Renders maps offscreen and compares the result pixel by pixel with positions computed separately
 * from the tileset picture. One test builds a map with all eight flip combinations and a second
 * layer, another counts how many cells of a large tilemap are drawn, and the last renders a map
 * from disk. The two map tests follow the same path: import, build tiles, check the shared error
 * record, instantiate, then draw through a camera that frames the whole map and read the target
 * back. The flips are undone by plain index arithmetic here, so the renderer is not checked
 * against itself.
 */
#include "engine/render/Camera2D.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/tiled/MapTemplate.h"
#include "tests/engine/tiled/MapFixtures.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Platform::Image;
using Engine::Tiled::Gid;

// Tile side in pixels, also used as pixels per unit, so one cell is one world unit. FlipMap and
// Tileset spell out the same 4 in their own text and loops and must change together with it.
constexpr int TILE = 4;

// Eight cells of one tile with every combination of the editor's flip bits (diagonal, horizontal,
// vertical), then a second layer whose tile is half transparent drawn over the first two cells.
std::string FlipMap() {
    std::string cells;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the flips: 1 for horizontal, 2 for vertical, 4 for diagonal. Cell 5
        // is thus horizontal plus diagonal, and the test decodes the cell number in the same way.
        std::uint32_t gid = 1;
        if ((i & 1) != 0) {
            gid |= Gid::FLIPPED_HORIZONTALLY;
        }
        if ((i & 2) != 0) {
            gid |= Gid::FLIPPED_VERTICALLY;
        }
        if ((i & 4) != 0) {
            gid |= Gid::FLIPPED_DIAGONALLY;
        }
        // No comma goes before the first number, as it would add an empty entry to the list.
        cells += (i == 0 ? "" : ",") + std::to_string(gid);
    }
    return R"(<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" width="4" height="2" tilewidth="4"
tileheight="4"><tileset firstgid="1" name="t" tilewidth="4" tileheight="4" tilecount="2" columns="2">
<image source="t.png" width="8" height="4"/></tileset>
<layer id="1" name="base" width="4" height="2"><data encoding="csv">)" +
           cells + R"(</data></layer>
<layer id="2" name="over" width="4" height="2"><data encoding="csv">2,2,0,0,0,0,0,0</data></layer></map>)";
}

// The tileset: tile 1 with a colour per pixel, tile 2 transparent except its top-left pixel.
Image Tileset() {
    // Tile 1 is the left half, columns 0 to 3, and keeps its numbered colours; the loop rewrites
    // columns 4 to 7, which are tile 2.
    Image image = TiledFixtures::NumberedPixels(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 4; x < 8; ++x) {
            // Offset 3 is the alpha byte. The single opaque pixel is made white, which no pixel of
            // tile 1 is, so it shows whether the upper layer was drawn last.
            image.rgba[static_cast<std::size_t>((y * 8 + x) * 4 + 3)] = (x == 4 && y == 0) ? 255 : 0;
            if (x == 4 && y == 0) {
                image.rgba[static_cast<std::size_t>((y * 8 + x) * 4)] = 255;
                image.rgba[static_cast<std::size_t>((y * 8 + x) * 4 + 1)] = 255;
                image.rgba[static_cast<std::size_t>((y * 8 + x) * 4 + 2)] = 255;
            }
        }
    }
    return image;
}

// Where the editor takes the pixel (u, v) of a cell from: the flips undone in reverse order (vertical,
// then horizontal, then the diagonal swap).
std::pair<int, int> SourceOf(int u, int v, bool horizontal, bool vertical, bool diagonal) {
    if (vertical) {
        v = TILE - 1 - v;
    }
    if (horizontal) {
        u = TILE - 1 - u;
    }
    if (diagonal) {
        std::swap(u, v);
    }
    return {u, v};
}

TEST(TileRender, WholeMapOffscreenMatchesTheEditorsFlipsAndLayerOrder) {
    TestSupport::FrameHarness harness;
    TiledFixtures::Files files;
    // ImportMap gets the text directly; what the resolver has to supply is the picture.
    files.Add("flip.tmx", FlipMap());
    const Image tileset = Tileset();
    files.bytes["t.png"] = TiledFixtures::PngBytes(tileset, "flips");
    auto imported =
        std::make_shared<Engine::Tiled::ImportResult>(Engine::Tiled::ImportMap(FlipMap(), files.Resolver()));
    auto tiles = std::make_shared<Engine::Tiled::MapTiles>(
        Engine::Tiled::BuildMapTiles(imported->map, files.Resolver(), imported->errors));
    // Checked after BuildMapTiles because that step adds to the same record, so a picture that
    // failed to load stops the test here and not as a heap of wrong pixels.
    ASSERT_TRUE(imported->errors.Empty()) << imported->errors.Summary();
    ASSERT_NE(harness.Scenes().Instantiate(Engine::Tiled::MakeMapTemplate(imported, tiles)), nullptr);

    Engine::Render::WindowDef def;
    def.headless = true;
    def.width = 16;
    def.height = 8;
    Engine::Render::Window window(def);
    // The rectangle is the lower left corner and the size in world units. The map hangs below the
    // origin, so its two rows span y -2 to 0, and 4 by 2 units at 4 pixels each give a 16 by 8
    // picture.
    const auto camera = Engine::Render::Camera2D::Showing({0.0f, -2.0f, 4.0f, 2.0f}, TILE);
    Engine::Render::RenderTarget target(window.GetRenderer(), camera.width, camera.height);
    window.GetRenderer().SetTarget(&target);
    // Cleared to transparent, so a cell that was not drawn fails on alpha as well as on colour.
    window.GetRenderer().Clear({0.0f, 0.0f, 0.0f, 0.0f});
    // Eight cells of the base layer and the two filled cells of the upper one; empty cells are not
    // drawn.
    EXPECT_EQ(Engine::Render::SceneRenderer::Draw(window.GetRenderer(), camera), 10u);
    window.GetRenderer().SetTarget(nullptr);
    const Image picture = target.ReadPixels();
    target.SavePng((std::filesystem::current_path() / "tile_render_flips.png").string(),
                   Engine::Platform::PngEncoding::Fast);

    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 8);
    int wrong = 0;
    for (int cell = 0; cell < 8; ++cell) {
        const int cellX = cell % 4;
        const int cellY = cell / 4;
        for (int v = 0; v < TILE; ++v) {
            for (int u = 0; u < TILE; ++u) {
                // Picture rows run downwards like the file's, so no y turn is needed on this side.
                auto [sx, sy] = SourceOf(u, v, (cell & 1) != 0, (cell & 2) != 0, (cell & 4) != 0);
                Engine::Color expected = tileset.At(sx, sy);
                // Both cells of the upper layer are unflipped, so its opaque pixel stays at the
                // top left. Everywhere else that tile has zero alpha and the base must show
                // through.
                if (cell < 2 && u == 0 && v == 0) {
                    expected = {1.0f, 1.0f, 1.0f, 1.0f};  // the upper layer's pixel covers the lower one
                }
                const Engine::Color actual = picture.At(cellX * TILE + u, cellY * TILE + v);
                // The tolerance of 0.01 is about 2.5 steps of 255, enough for rounding. Two
                // different pixels of tile 1 differ by at least 50 steps in red or 25 in green, so
                // a misplaced pixel cannot slip through.
                if (std::abs(actual.r - expected.r) > 0.01f || std::abs(actual.g - expected.g) > 0.01f ||
                    std::abs(actual.b - expected.b) > 0.01f || std::abs(actual.a - expected.a) > 0.01f) {
                    ++wrong;
                    ADD_FAILURE() << "cell " << cell << " pixel (" << u << ", " << v << ")";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TileRender, AFrameDrawsOnlyTheCellsInView) {
    TestSupport::FrameHarness harness;
    auto& object = Engine::Scene::GameObject::Create("big");
    auto& tilemap = object.AddComponent<Engine::Render::Tilemap>();
    object.AddComponent<Engine::Render::TilemapRenderer>();
    auto tile = std::make_shared<Engine::Render::Tile>();
    // The sprite is 4 pixels at 4 pixels per unit, so it fills one cell of one unit exactly and
    // does not reach into its neighbours.
    tile->sprite = std::make_shared<Engine::Render::Sprite>();
    tile->sprite->texture =
        std::make_shared<Engine::Render::TextureAsset>("t", TiledFixtures::NumberedPixels(4, 4));
    tile->sprite->rect = {0, 0, 4, 4};
    tile->sprite->pixelsPerUnit = 4;
    tile->sprite->pivot = {0, 0};
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            tilemap.SetTile({x, y, 0}, tile);
        }
    }
    Engine::Render::WindowDef def;
    def.headless = true;
    def.width = 40;
    def.height = 40;
    Engine::Render::Window window(def);
    Engine::Render::Camera2D camera;
    camera.width = 40;
    camera.height = 40;
    camera.pixelsPerUnit = 4;
    // 40 pixels at 4 per unit show 10 units, from 251 to 261 on each axis. Those edges fall on
    // cell borders, so cells 251 to 260 are in view and a neighbour that merely touches the edge
    // must not be counted.
    camera.position = {256.0f, 256.0f};
    window.BeginFrame();
    const std::size_t drawn = Engine::Render::SceneRenderer::Draw(window.GetRenderer(), camera);
    window.Present();
    EXPECT_EQ(drawn, 100u);  // the 10 × 10 cells of the view, out of 262144
}

}  // namespace

namespace {

// The shipped shelter map, as the editor saved it, rendered whole: its flipped decor tiles come out
// mirrored pixel for pixel, drawn over the ground.
TEST(TileRender, ShippedShelterMapRendersWholeToPng) {
    TestSupport::FrameHarness harness;
    const std::filesystem::path root = MAPS_SOURCE_DIR;
    // Keeps its own copy of the root folder. A file that cannot be opened gives nullopt, the same
    // answer as the in-memory store gives.
    auto resolver = [root](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        std::ifstream file(root / path, std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
    };
    const auto text = resolver("shelter/shelter.tmx");
    ASSERT_TRUE(text);
    // The string_view points into text, which must stay alive during the import. Relative paths in
    // the map start from the "shelter" folder.
    auto imported = std::make_shared<Engine::Tiled::ImportResult>(
        Engine::Tiled::ImportMap(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                                 resolver, {}, "shelter"));
    auto tiles = std::make_shared<Engine::Tiled::MapTiles>(
        Engine::Tiled::BuildMapTiles(imported->map, resolver, imported->errors));
    ASSERT_TRUE(imported->errors.Empty()) << imported->errors.Summary();
    ASSERT_NE(harness.Scenes().Instantiate(Engine::Tiled::MakeMapTemplate(imported, tiles)), nullptr);

    const auto& map = imported->map;
    Engine::Render::WindowDef def;
    def.headless = true;
    def.width = 64;
    def.height = 64;
    Engine::Render::Window window(def);
    // Covers y from -height to 0 at one map pixel per picture pixel. The picture takes its size
    // from the camera, so the 64 by 64 window does not limit it.
    const auto camera =
        Engine::Render::Camera2D::Showing({0.0f, -static_cast<float>(map.height),
                                           static_cast<float>(map.width), static_cast<float>(map.height)},
                                          static_cast<float>(map.tileWidth));
    Engine::Render::RenderTarget target(window.GetRenderer(), camera.width, camera.height);
    window.GetRenderer().SetTarget(&target);
    window.GetRenderer().Clear({0.0f, 0.0f, 0.0f, 0.0f});
    Engine::Render::SceneRenderer::Draw(window.GetRenderer(), camera);
    window.GetRenderer().SetTarget(nullptr);
    const Image picture = target.ReadPixels();
    target.SavePng((std::filesystem::current_path() / "shelter_map.png").string(),
                   Engine::Platform::PngEncoding::Fast);
    ASSERT_EQ(picture.width, map.width * map.tileWidth);
    // The target starts transparent, so this holds just when the drawn layers leave no gap in the
    // map.
    EXPECT_EQ(picture.CountOpaquePixels(), static_cast<std::size_t>(picture.width * picture.height));

    const Image tileset = Image::LoadFromFile((root / "common/terrain.png").string());
    const auto& tileset0 = map.tilesets.front();
    int checked = 0;
    for (const auto& layer : map.layers) {
        const auto* tileLayer = std::get_if<Engine::Tiled::TileLayer>(&layer);
        // A hidden layer leaves nothing in the picture to compare with.
        if (tileLayer == nullptr || !tileLayer->visible) {
            continue;
        }
        for (int row = 0; row < tileLayer->height; ++row) {
            for (int column = 0; column < tileLayer->width; ++column) {
                const std::uint32_t raw = tileLayer->GidAt(column, row);
                if ((raw & Gid::FLIPPED_HORIZONTALLY) == 0) {
                    continue;
                }
                // The flip bits are stripped before the subtraction. The number is then split into
                // column and row of the first tileset, whose picture is the one loaded above, so
                // flipped cells are expected to use that tileset.
                const int id = static_cast<int>(Gid::Id(raw) - tileset0.firstGid);
                const int sx = (id % tileset0.columns) * tileset0.tileWidth;
                const int sy = (id / tileset0.columns) * tileset0.tileHeight;
                for (int v = 0; v < map.tileHeight; ++v) {
                    for (int u = 0; u < map.tileWidth; ++u) {
                        // Reads the source row from right to left: for a tile 16 pixels wide, u =
                        // 0 takes column sx + 15. This undoes the horizontal flip alone, so it
                        // fits cells without the other flip bits, whose opaque pixels no later
                        // layer covers.
                        const Engine::Color source = tileset.At(sx + map.tileWidth - 1 - u, sy + v);
                        if (source.a < 1.0f) {
                            continue;  // blended with the layer below
                        }
                        const Engine::Color drawn =
                            picture.At(column * map.tileWidth + u, row * map.tileHeight + v);
                        EXPECT_NEAR(drawn.r, source.r, 0.01f);
                        EXPECT_NEAR(drawn.g, source.g, 0.01f);
                        ++checked;
                    }
                }
            }
        }
    }
    // Without a floor on the count, a map with no flipped cells would pass with nothing compared.
    EXPECT_GT(checked, 100);
}

}  // namespace
