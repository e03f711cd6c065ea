/*
 * Draws the same two tile layers twice into off-screen targets, once through SceneRenderer and
 * once cell by cell through DrawPerCell, and requires equal bytes and equal draw counts. The
 * fixture builds the scene and steps it once before the test body runs. It keeps pointers to both
 * tilemaps because the per-cell pass is handed its layers directly, while the scene pass finds
 * them by itself. The view cases repeat the comparison at different zooms, sizes and camera
 * offsets, where the rounding of tile edges could differ.
 */
#include "engine/render2d/TilemapRenderer.h"

#include "engine/render/Camera2D.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/TextureAsset.h"
#include "engine/render/Window.h"
#include "engine/render2d/Grid.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/render2d/Tilemap.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/render2d/PerCellTileDrawing.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Engine::Platform::Image;
using Engine::Render::Tile;
using Engine::Render::TileFlip;
using Engine::Render::Tilemap;
using Engine::Scene::GameObject;

// A picture whose every pixel differs from its neighbours, so that a cell moved, cut or mirrored by a
// pixel shows. alpha of 255 keeps the atlas opaque (copied), below it is blended.
Image Pattern(int width, int height, int seed, std::uint8_t alpha) {
    Image image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel in packed rows, so pixel (x, y) starts at byte (y * width + x) * 4.
    image.rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &image.rgba[static_cast<std::size_t>((y * width + x) * 4)];
            // The casts wrap modulo 256. Red still changes by 13 from one column to the next and
            // green by 11 from one row to the next, while the seed shifts both so that the atlases
            // differ from one another.
            pixel[0] = static_cast<std::uint8_t>(seed * 40 + x * 13);
            pixel[1] = static_cast<std::uint8_t>(seed * 90 + y * 11);
            pixel[2] = static_cast<std::uint8_t>(x * 7 + y * 17);
            // Below 255 the alpha falls in five steps of 20 along the diagonals: with alpha 200
            // and x + y = 7, 7 % 5 * 20 = 40 leaves 160. The largest drop is 80, so an alpha under
            // 80 would wrap around to a high value.
            pixel[3] = alpha == 255 ? std::uint8_t{255} : static_cast<std::uint8_t>(alpha - (x + y) % 5 * 20);
        }
    }
    return image;
}

// Tiles cut from one atlas share its texture and differ in their rect. The tile comes back
// modifiable, and SetUp sets offsets and colours on it before placing it.
std::shared_ptr<Tile> MakeTile(const std::shared_ptr<Engine::Render::TextureAsset>& atlas,
                               Engine::Render::PixelRect rect) {
    auto tile = std::make_shared<Tile>();
    tile->sprite = std::make_shared<Engine::Render::Sprite>();
    tile->sprite->texture = atlas;
    tile->sprite->rect = rect;
    // At 16 pixels to the unit a 16 by 16 rect measures one unit, and the tree's 24 by 32 rect 1.5
    // by 2 units, well beyond a decor cell of 0.75 by 0.5.
    tile->sprite->pixelsPerUnit = 16;
    return tile;
}

// One camera set-up. The name also goes into the file names of the pictures saved on failure, so
// it has to be usable there. Position times pixelsPerUnit tells how the view lies on the pixel
// grid: 0.03125 * 16 is exactly half a pixel.
struct ViewCase {
    std::string name;
    Engine::Vector2 position;
    float pixelsPerUnit;
    int width;
    int height;
    bool snapped;
};

// Two grids: a full ground of opaque tiles in every flip, with a translucent tile among them, and on a
// grid of uneven cells, from a fractional origin and under a translucent layer colour, sparse decor whose
// pictures are offset and overhang their cells, with a tinted tile, an invisible one and one without a
// picture.
class TilemapRendererDrawing : public ::testing::TestWithParam<ViewCase> {
protected:
    void SetUp() override {
        auto opaqueAtlas = std::make_shared<Engine::Render::TextureAsset>("ground", Pattern(32, 16, 1, 255));
        auto clearAtlas = std::make_shared<Engine::Render::TextureAsset>("glass", Pattern(16, 16, 2, 200));
        auto decorAtlas = std::make_shared<Engine::Render::TextureAsset>("decor", Pattern(24, 32, 3, 230));
        auto grass = MakeTile(opaqueAtlas, {0, 0, 16, 16});
        auto stone = MakeTile(opaqueAtlas, {16, 0, 16, 16});
        auto glass = MakeTile(clearAtlas, {0, 0, 16, 16});
        auto tree = MakeTile(decorAtlas, {0, 0, 24, 32});
        tree->offset = {0.25f, -0.125f};
        auto bush = MakeTile(decorAtlas, {4, 8, 12, 12});
        bush->color = {1.0f, 0.5f, 0.25f, 0.8f};
        auto ghost = MakeTile(decorAtlas, {0, 0, 8, 8});
        // With a tile alpha of 0 the product with the layer's alpha is 0 too. Both passes have to
        // agree on whether such a tile counts as drawn.
        ghost->color.a = 0.0f;
        // Has no sprite, so DrawPerCell skips it before reading its size; the batched pass must
        // leave it out of its count as well.
        auto blank = std::make_shared<Tile>();

        GameObject& root = GameObject::Create("map");
        GameObject& groundGrid = GameObject::Create("ground grid", &root.transform());
        groundGrid.AddComponent<Engine::Render::Grid>();
        ground = &Layer(groundGrid, "ground", 0);
        for (int y = -6; y < 12; ++y) {
            for (int x = -8; x < 18; ++x) {
                // Spreads the tiles without a visible repeat: x = 3, y = 0 gives 55 % 11 = 0, a
                // glass tile, and x = 0, y = 0 gives 40 % 11 = 7, stone. In the low corner the
                // remainder is negative (-18 % 11 = -7), which the choice below also takes as
                // stone.
                const int pick = (x * 5 + y * 3 + 40) % 11;
                // Runs through the eight flip values 0 to 7. Adding 64 keeps the sum positive over
                // this range (the lowest is 34, giving 2), since a negative remainder would turn
                // into a large number in the cast.
                const auto flip = static_cast<std::uint8_t>((x * 3 + y + 64) % 8);
                ground->SetTile({x, y, 0}, pick == 0 ? glass : (pick % 2 == 0 ? grass : stone), flip);
            }
        }

        GameObject& decorGrid = GameObject::Create("decor grid", &root.transform());
        decorGrid.AddComponent<Engine::Render::Grid>().SetCellSize({0.75f, 0.5f, 0.0f});
        decorGrid.transform().SetPosition({0.3f, -0.45f});
        decor = &Layer(decorGrid, "decor", 1);
        decor->SetColor({0.9f, 1.0f, 0.8f, 0.75f});
        for (int y = -8; y < 20; y += 2) {
            for (int x = -10; x < 24; x += 3) {
                // The flip below comes from the same sum, so the two are tied: trees get flips 0
                // and 4, bushes 1 and 5. The 100 keeps the sum positive; its lowest value is -10 -
                // 8 + 100 = 82, which picks a ghost with flip 2.
                const int pick = (x + y + 100) % 4;
                decor->SetTile({x, y, 0},
                               pick == 0   ? tree
                               : pick == 1 ? bush
                               : pick == 2 ? ghost
                                           : blank,
                               static_cast<std::uint8_t>((x + y + 100) % 8));
            }
        }
        // Runs a frame over the finished scene, so that the test body draws components that have
        // been through their start-up.
        harness.Step();
    }

    // Puts a layer on a child object of the grid, so that it takes its place from the grid's
    // transform. The scene owns the tilemap; the returned reference is good while the harness
    // lives.
    Tilemap& Layer(GameObject& grid, const char* name, int order) {
        GameObject& object = GameObject::Create(name, &grid.transform());
        object.AddComponent<Engine::Render::TilemapRenderer>().SetSortingOrder(order);
        return object.AddComponent<Tilemap>();
    }

    // Declared first and so built before SetUp creates any object. The two pointers below refer
    // into its scene and own nothing.
    TestSupport::FrameHarness harness;
    Tilemap* ground = nullptr;
    Tilemap* decor = nullptr;
};

TEST_P(TilemapRendererDrawing, GivesThePixelsOfEveryCellDrawnOnItsOwn) {
    const ViewCase& view = GetParam();
    Engine::Render::Camera2D camera;
    camera.position = view.position;
    camera.pixelsPerUnit = view.pixelsPerUnit;
    camera.width = view.width;
    camera.height = view.height;
    if (view.snapped) {
        // Snapping comes after zoom and size are set, and replaces the whole camera, so that both
        // passes below use the same snapped one.
        camera = camera.PixelSnapped();
    }
    Engine::Render::WindowDef def;
    def.headless = true;
    def.width = view.width;
    def.height = view.height;
    // Declared before the targets, which are therefore destroyed while the window and its renderer
    // still exist.
    Engine::Render::Window window(def);
    Engine::Render::Renderer& renderer = window.GetRenderer();
    Engine::Render::RenderTarget batched(renderer, view.width, view.height);
    Engine::Render::RenderTarget perCell(renderer, view.width, view.height);
    const Engine::Color background{0.1f, 0.2f, 0.3f, 1.0f};

    renderer.SetTarget(&batched);
    // Both targets start from the same colour. Translucent tiles blend with what lies beneath
    // them, so a different start would show up as a difference between the passes.
    renderer.Clear(background);
    const std::size_t drawn = Engine::Render::SceneRenderer::Draw(renderer, camera);
    renderer.SetTarget(&perCell);
    renderer.Clear(background);
    // Ground before decor, matching their sorting orders 0 and 1; the other order would blend the
    // translucent decor differently.
    const std::size_t expected = TileDrawing::DrawPerCell(renderer, camera, *ground) +
                                 TileDrawing::DrawPerCell(renderer, camera, *decor);
    renderer.SetTarget(nullptr);

    // Guards against a view that shows no tile, where two empty pictures would agree and prove
    // nothing.
    EXPECT_GT(expected, 0u);
    EXPECT_EQ(drawn, expected);
    const Image got = batched.ReadPixels();
    const Image want = perCell.ReadPixels();
    // Has to stop the test on a mismatch, because the loop below indexes both buffers by the size
    // of the first.
    ASSERT_EQ(got.rgba.size(), want.rgba.size());
    std::size_t different = 0;
    std::size_t first = got.rgba.size();
    for (std::size_t i = 0; i < got.rgba.size(); i += 4) {
        if (got.rgba[i] != want.rgba[i] || got.rgba[i + 1] != want.rgba[i + 1] ||
            got.rgba[i + 2] != want.rgba[i + 2] || got.rgba[i + 3] != want.rgba[i + 3]) {
            // Keeps the pixel index of the first difference and counts the rest. In a view 161
            // wide, index 200 is reported as (39, 1).
            first = different++ == 0 ? i / 4 : first;
        }
    }
    // Both pictures are written to the working directory on a mismatch, to be compared by eye.
    if (different > 0) {
        batched.SavePng(
            (std::filesystem::current_path() / ("tilemap_batched_" + view.name + ".png")).string(),
            Engine::Platform::PngEncoding::Fast);
        perCell.SavePng(
            (std::filesystem::current_path() / ("tilemap_per_cell_" + view.name + ".png")).string(),
            Engine::Platform::PngEncoding::Fast);
    }
    EXPECT_EQ(different, 0u) << "first at (" << first % static_cast<std::size_t>(view.width) << ", "
                             << first / static_cast<std::size_t>(view.width) << ")";
}

// Whole-pixel views, views between pixels, edges that fall on half pixels, odd viewport sizes and
// zooms that are not a whole number of pixels per unit.
INSTANTIATE_TEST_SUITE_P(
    Views, TilemapRendererDrawing,
    ::testing::Values(ViewCase{"PixelPerfect16", {3.7f, 2.2f}, 16.0f, 160, 120, true},
                      ViewCase{"Fractional16", {3.71f, 2.23f}, 16.0f, 160, 120, false},
                      ViewCase{"HalfPixelEdges", {0.03125f, -0.03125f}, 16.0f, 96, 64, false},
                      ViewCase{"OddViewZoom24", {-1.337f, 0.91f}, 24.0f, 161, 97, false},
                      ViewCase{"OddViewZoom24Snapped", {-1.337f, 0.91f}, 24.0f, 161, 97, true},
                      ViewCase{"FractionalZoom", {5.05f, -0.55f}, 13.7f, 150, 100, false},
                      ViewCase{"Zoom40", {2.0f, 1.0f}, 40.0f, 200, 150, false},
                      ViewCase{"ZoomedOut", {4.4f, 3.3f}, 5.3f, 180, 120, false}),
    TestSupport::ByName{});

}  // namespace
