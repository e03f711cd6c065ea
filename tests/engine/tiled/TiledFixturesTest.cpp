// The maps under fixtures/ are small documents of the map editor, each showing one thing the editor
// draws; these tests import them, render them whole and compare pixels with what the editor shows.
// The rendered pictures are written beside the test program (tiled_fixture_*.png) for people to look at.
#include "engine/render/Camera2D.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/tiled/MapTemplate.h"
#include "engine/tiled/TiledMapInstance.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::Platform::Image;
using Engine::Tiled::ImportResult;

// Handed to the importer as its resolver, so nullopt is how a file named by a map but absent from
// the folder reaches the error record.
std::optional<std::vector<std::uint8_t>> ReadFixture(const std::string& path) {
    std::ifstream file(std::filesystem::path(TILED_FIXTURES_DIR) / path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// ImportMap takes text while the resolver deals in bytes. A missing file becomes an empty string
// here, with no report of its own.
std::string FixtureText(const std::string& path) {
    const auto bytes = ReadFixture(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Compares alpha along with the colour. The default tolerance is about five steps of 255, so an
// alpha stored as 128, or 0.502, still matches an expected 0.5.
bool Near(Color actual, Color expected, float tolerance = 0.02f) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

std::string Describe(Color colour) {
    return "(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " +
           std::to_string(colour.b) + ", " + std::to_string(colour.a) + ")";
}

// Near compares all four channels, so a pixel expected to be transparent must also have zero red,
// green and blue.
constexpr Color TRANSPARENT{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Color GREEN{0.0f, 160.0f / 255.0f, 0.0f, 1.0f};
constexpr Color BLUE{0.0f, 0.0f, 200.0f / 255.0f, 1.0f};
constexpr Color RED{200.0f / 255.0f, 0.0f, 0.0f, 1.0f};
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// One fixture map imported and placed in a fresh scene.
class TiledFixture : public ::testing::Test {
protected:
    // Runs the whole path from fixture name to live scene and leaves the results in the members
    // that Render and the tests read, so it has to come first in a test. A failed assertion here
    // ends this method, not the test that called it.
    void Place(const std::string& name) {
        imported = std::make_shared<ImportResult>(Engine::Tiled::ImportMap(FixtureText(name), ReadFixture));
        tiles = std::make_shared<Engine::Tiled::MapTiles>(
            Engine::Tiled::BuildMapTiles(imported->map, ReadFixture, imported->errors));
        root = harness.Scenes().Instantiate(Engine::Tiled::MakeMapTemplate(imported, tiles));
        ASSERT_NE(root, nullptr);
        // Runs one frame, so the drawing that follows sees a scene that has been stepped since its
        // objects were created.
        harness.Step();
    }

    // The whole map at one pixel per map pixel, drawn in pieces of at most maxPiece pixels.
    Image Render(const std::string& file, Engine::Vector2Int maxPiece = {16, 16}) {
        const auto& map = imported->map;
        // One tile width is one world unit, so this is both the divisor from pixels to units and
        // the camera's pixels per unit.
        const float unit = static_cast<float>(map.tileWidth);
        auto& renderer = window.GetRenderer();
        // The callback draws one piece at a time, and RenderWhole puts the pieces together into a
        // picture of the full map size.
        Image picture = Engine::Render::RenderTarget::RenderWhole(
            renderer, map.width * map.tileWidth, map.height * map.tileHeight,
            [&](const Engine::Render::PixelRect& piece) {
                // A piece is measured in pixels from the top left with y down, the camera in units
                // from the lower left with y up, so the camera's y is the negated bottom edge.
                // With unit 8, the piece at (16, 0) of size 8 by 16 becomes the corner (2, -2) and
                // the size 1 by 2.
                const auto camera =
                    Engine::Render::Camera2D::Showing({piece.x / unit, -(piece.y + piece.height) / unit,
                                                       piece.width / unit, piece.height / unit},
                                                      unit);
                Engine::Render::SceneRenderer::Draw(renderer, camera);
            },
            maxPiece);
        picture.SavePng((std::filesystem::current_path() / ("tiled_fixture_" + file + ".png")).string(),
                        Engine::Platform::PngEncoding::Fast);
        return picture;
    }

    // Goes on after a mismatch, so one run names each wrong pixel with its actual and expected
    // colour.
    void ExpectPixels(const Image& picture,
                      const std::vector<std::pair<Engine::Vector2Int, Color>>& expected) {
        for (const auto& [at, colour] : expected) {
            const Color actual = picture.At(at.x, at.y);
            EXPECT_TRUE(Near(actual, colour)) << "pixel (" << at.x << ", " << at.y << ") is "
                                              << Describe(actual) << ", expected " << Describe(colour);
        }
    }

    // Static because it feeds the initializer of window, when the fixture is not yet fully built.
    static Engine::Render::WindowDef Headless() {
        Engine::Render::WindowDef def;
        def.headless = true;
        def.width = 16;
        def.height = 16;
        return def;
    }

    // Members are destroyed in reverse order, so the references to tiles and import data are
    // dropped before the window goes, and the harness goes last.
    TestSupport::FrameHarness harness;
    Engine::Render::Window window{Headless()};
    std::shared_ptr<ImportResult> imported;
    std::shared_ptr<Engine::Tiled::MapTiles> tiles;
    // Points into the scene held by the harness and does not own the object.
    Engine::Scene::GameObject* root = nullptr;
};

TEST_F(TiledFixture, OlderTilesetTakesItsGridFromThePictureAndDropsItsColourKey) {
    Place("older_tileset.tmx");
    ASSERT_TRUE(imported->errors.Empty()) << imported->errors.Summary();
    const auto& tileset = imported->map.tilesets.front();
    // Three tiles in three columns leave a single row.
    EXPECT_EQ(tileset.tileCount, 3);
    EXPECT_EQ(tileset.columns, 3);

    const Image picture = Render("older_tileset");
    // The first two pixels have the key colour and must be gone completely, with green starting
    // further in. The remaining points fall in other columns of the grid, so a wrong tile width or
    // count would show as a wrong colour.
    ExpectPixels(picture, {{{0, 0}, TRANSPARENT},
                           {{1, 1}, TRANSPARENT},
                           {{2, 2}, GREEN},
                           {{4, 4}, GREEN},
                           {{8, 0}, WHITE},
                           {{12, 4}, BLUE},
                           {{20, 4}, RED}});
}

TEST_F(TiledFixture, TilesetOffsetShiftsEveryTileRightAndDown) {
    Place("tile_offset.tmx");
    ASSERT_TRUE(imported->errors.Empty()) << imported->errors.Summary();
    const Image picture = Render("tile_offset");
    // The red pixels (2, 3) and (9, 10) are opposite corners of an 8 by 8 tile moved 2 right and 3
    // down. The transparent points lie just outside that square, so a shift that is too small or
    // goes the wrong way fails.
    ExpectPixels(picture, {{{1, 2}, TRANSPARENT},
                           {{2, 3}, RED},
                           {{9, 10}, RED},
                           {{10, 11}, TRANSPARENT},
                           {{9, 2}, TRANSPARENT}});
}

TEST_F(TiledFixture, ObjectLayersDrawTopDownTranslucentTurnedAndFromTemplates) {
    Place("objects.tmx");
    ASSERT_TRUE(imported->errors.Empty()) << imported->errors.Summary();
    const Image picture = Render("objects");
    // Straight alpha keeps the red at 200 / 255 = 0.78 beside an alpha of 0.5; premultiplied it
    // would be 0.39. The turned tile stood on (8, 24) and reached up to row 16. A clockwise
    // quarter turn makes up into right, so its top left pixel (8, 16) lands on (15, 24), and its
    // old middle (12, 20) is left empty.
    ExpectPixels(picture,
                 {// "front" lies lower than "behind", so the editor draws it on top despite the file order
                  {{5, 9}, RED},
                  {{9, 5}, BLUE},
                  // the layer at half opacity, straight alpha as the editor shows it
                  {{20, 12}, {RED.r, 0.0f, 0.0f, 0.5f}},
                  // turned 90 degrees clockwise about its lower-left corner (8, 24)
                  {{15, 24}, WHITE},
                  {{12, 28}, BLUE},
                  {{12, 20}, TRANSPARENT},
                  // the template's tile, counted in the template's own tileset
                  {{28, 28}, RED}});

    // The layer with the templated object is the last one in the map, and its type has to be
    // checked because layers are held as a variant.
    const auto* templated = std::get_if<Engine::Tiled::ObjectGroup>(&imported->map.layers.back());
    ASSERT_NE(templated, nullptr);
    ASSERT_EQ(templated->objects.size(), 1u);
    const Engine::Tiled::MapObject& barrel = templated->objects.front();
    EXPECT_EQ(barrel.name, "barrel");
    EXPECT_EQ(barrel.type, "container");
    // The path stays on the object after the template's values have been merged in.
    EXPECT_EQ(barrel.templatePath, "barrel.tx");
    EXPECT_EQ(barrel.width, 8.0f);
    EXPECT_EQ(barrel.properties.Get("loot"), "coins");
    EXPECT_EQ(barrel.properties.Get("size"), "3");  // the object's own value wins
}

// The turned object covers columns 8 to 15, so a seam at column 12 cuts through it. A maximum of
// {0, 0} stands for no limit and draws the map in one piece.
TEST_F(TiledFixture, AMapDrawnInPiecesMatchesItDrawnInOne) {
    Place("objects.tmx");
    const Image pieces = Render("objects_pieces", {12, 12});
    const Image whole = Render("objects_whole", {0, 0});
    ASSERT_EQ(pieces.width, whole.width);
    ASSERT_EQ(pieces.height, whole.height);
    // Compared byte for byte with no tolerance, so even a rounding difference along a seam fails.
    EXPECT_EQ(pieces.rgba, whole.rgba);
}

// The extra text holds the attributes that go with an orientation, so that the map is complete
// apart from being unsupported.
struct OrientationCase {
    std::string name;
    std::string extra;
};

// GoogleTest finds this by argument lookup and prints the name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const OrientationCase& orientation, std::ostream* out) {
    *out << orientation.name;
}

class UnsupportedOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(UnsupportedOrientation, FailsTheImportSayingWhichAndWhatIsSupported) {
    const std::string map = R"(<map version="1.8" orientation=")" + GetParam().name + R"(" )" +
                            GetParam().extra + R"( width="2" height="2" tilewidth="8" tileheight="8"></map>)";
    // Returning normally is the failure here, so FAIL sits right after the call. An exception of
    // another type passes the catch and is reported by GoogleTest as a failure.
    try {
        (void)Engine::Tiled::ImportMap(map, ReadFixture);
        FAIL() << "imported";
    } catch (const Engine::Tiled::ImportFailed& error) {
        const std::string text = error.what();
        // Searches for the name with its quotes, so the message has to cite the value itself.
        EXPECT_NE(text.find("\"" + GetParam().name + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("orthogonal only"), std::string::npos) << text;
    }
}

// The last argument names each test after its orientation. Such names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Orientations, UnsupportedOrientation,
    ::testing::Values(OrientationCase{"isometric", ""},
                      OrientationCase{"staggered", R"(staggeraxis="y" staggerindex="odd")"},
                      OrientationCase{"hexagonal", R"(hexsidelength="4" staggeraxis="y")"}),
    [](const ::testing::TestParamInfo<OrientationCase>& param) { return param.param.name; });

// Everything the importer cannot place is named in the import errors instead of vanishing.
TEST(TiledImportErrors, DroppedCellsObjectsAndElementsAreRecorded) {
    // Each part fails in its own way: gids 9 and 12 in the layer and 40 on an object are outside
    // the tileset, the template file is absent, and the last element is of an unknown kind. The
    // chest is valid and checks that a nested property is still read beside the failures.
    const std::string map = R"(<map version="1.8" orientation="orthogonal" width="3" height="1" tilewidth="8"
 tileheight="8"><tileset firstgid="1" source="objects.tsx"/>
 <layer id="1" name="ground" width="3" height="1"><data encoding="csv">1,9,12</data></layer>
 <objectgroup id="2" name="props">
  <object id="1" name="ghost" gid="40" x="0" y="8" width="8" height="8"/>
  <object id="2" name="lost" template="nowhere.tx" x="0" y="8"/>
  <object id="3" name="chest"><properties><property name="lock" type="class">
   <properties><property name="key" value="brass"/></properties></property></properties></object>
 </objectgroup>
 <wanglayer name="future"/>
</map>)";
    // The import must finish without throwing, and the tile step adds to the same error record.
    auto imported = Engine::Tiled::ImportMap(map, ReadFixture);
    (void)Engine::Tiled::BuildMapTiles(imported.map, ReadFixture, imported.errors);

    const auto& generic = imported.errors.genericErrors;
    auto mentions = [&generic](const std::string& text) {
        return std::any_of(generic.begin(), generic.end(),
                           [&text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // The bad cells of a layer share one line with their count and the place of the first. Gid 9
    // stands second in the row, so that place is column 1, row 0.
    EXPECT_TRUE(mentions(
        "layer 'ground': 2 cells name a tile that does not exist and are empty (first (1, 0) gid 9)"))
        << imported.errors.Summary();
    EXPECT_TRUE(mentions("object 'ghost' (id 1) in layer 'props': gid 40")) << imported.errors.Summary();
    EXPECT_TRUE(mentions("element <wanglayer> 'future' is not supported")) << imported.errors.Summary();
    // Missing files have a list of their own, and comparing the whole list also shows that nothing
    // else was recorded as missing.
    EXPECT_EQ(imported.errors.missingDependencies, std::vector<std::string>{"nowhere.tx"});
    // Layers keep the file's order, so index 1 is the object layer after "ground".
    const auto* props = std::get_if<Engine::Tiled::ObjectGroup>(&imported.map.layers[1]);
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->objects.size(), 3u);  // the object of the missing template is still there
    EXPECT_EQ(props->objects[1].name, "lost");
    // A value inside a class property is reached by joining the names with a dot.
    EXPECT_EQ(props->objects[2].properties.Get("lock.key"), "brass");
}

}  // namespace
