/*
 * Checks drawing into an offscreen target and reading it back as an image, with a small headless
 * window supplying the renderer. Draws go to the target between SetTarget(&target) and
 * SetTarget(nullptr), and the pixels are read after that. A larger picture is drawn in pieces by
 * RenderWhole, which calls back for each piece and joins the results.
 */
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Render {
namespace {

using Platform::Image;

Window HeadlessWindow() {
    WindowDef def;
    def.title = "targets";
    def.width = 8;
    def.height = 8;
    def.headless = true;
    return Window(def);
}

TEST(RenderTarget, LargerThanTheRendererCanHoldIsRefusedWithAClearError) {
    Window window = HeadlessWindow();
    const Vector2Int largest = RenderTarget::MaxSize(window.GetRenderer());
    ASSERT_GT(largest.x, 0);
    // A whole 1024 x 1024 cell map at 32 pixels a cell.
    try {
        RenderTarget target(window.GetRenderer(), 32768, 32768);
        FAIL() << "a 32768x32768 target was made";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("larger than the renderer can hold"), std::string::npos)
            << error.what();
    }
    // The limit itself must be accepted and one pixel more refused; a height of 1 keeps the
    // allowed target small in memory.
    EXPECT_NO_THROW(RenderTarget(window.GetRenderer(), largest.x, 1));
    EXPECT_THROW(RenderTarget(window.GetRenderer(), largest.x + 1, 1), std::runtime_error);
}

TEST(RenderTarget, TranslucentDrawingReadsBackWithStraightAlpha) {
    Window window = HeadlessWindow();
    Renderer& renderer = window.GetRenderer();
    RenderTarget target(renderer, 4, 4);
    renderer.SetTarget(&target);
    // If the target holds colour multiplied by alpha, this is stored as 0.5, 0.25, 0; the read
    // must divide that out again and give red 1.0.
    renderer.FillRect({0.0f, 0.0f, 2.0f, 4.0f}, {1.0f, 0.5f, 0.0f, 0.5f});
    renderer.FillRect({2.0f, 0.0f, 2.0f, 4.0f}, {0.2f, 0.4f, 1.0f, 1.0f});
    renderer.SetTarget(nullptr);

    const Image picture = target.ReadPixels();
    const Color translucent = picture.At(0, 0);
    EXPECT_NEAR(translucent.r, 1.0f, 0.02f);
    EXPECT_NEAR(translucent.g, 0.5f, 0.02f);
    EXPECT_NEAR(translucent.a, 0.5f, 0.02f);
    const Color opaque = picture.At(3, 3);
    EXPECT_NEAR(opaque.r, 0.2f, 0.01f);
    EXPECT_NEAR(opaque.b, 1.0f, 0.01f);
    EXPECT_EQ(picture.At(1, 1).a, picture.At(0, 3).a);
}

TEST(RenderTarget, PiecesCoverThePictureOnceAndJoinWhereTheyWereDrawn) {
    Window window = HeadlessWindow();
    Renderer& renderer = window.GetRenderer();
    std::vector<PixelRect> places;
    // Each piece paints a pixel at its own top-left corner, in a colour naming the piece.
    const Image whole = RenderTarget::RenderWhole(
        renderer, 10, 7,
        [&](const PixelRect& piece) {
            places.push_back(piece);
            const float shade = static_cast<float>(places.size()) / 10.0f;
            // Drawing coordinates start at 0, 0 in each piece, not at the piece's place in the
            // picture.
            renderer.FillRect({0.0f, 0.0f, piece.width, piece.height}, {shade, 0.0f, 0.0f, 1.0f});
            renderer.FillRect({0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
        },
        {4, 4});

    // 10 splits into widths 4, 4, 2 and 7 into heights 4, 3, visited row by row.
    const std::vector<PixelRect> expected{{0, 0, 4, 4}, {4, 0, 4, 4}, {8, 0, 2, 4},
                                          {0, 4, 4, 3}, {4, 4, 4, 3}, {8, 4, 2, 3}};
    EXPECT_EQ(places, expected);
    ASSERT_EQ(whole.width, 10);
    ASSERT_EQ(whole.height, 7);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int x = static_cast<int>(expected[i].x);
        const int y = static_cast<int>(expected[i].y);
        EXPECT_EQ(whole.At(x, y).g, 1.0f) << "piece " << i;
        // One pixel in from the corner misses the white mark and still lies inside the smallest
        // piece, 2 x 3. The shade is 0.1 for the first piece and 0.6 for the sixth.
        EXPECT_NEAR(whole.At(x + 1, y + 1).r, static_cast<float>(i + 1) / 10.0f, 0.01f) << "piece " << i;
    }
    EXPECT_THROW(RenderTarget::RenderWhole(renderer, 65536, 65536, [](const PixelRect&) {}, {}),
                 std::runtime_error);
}

}  // namespace
}  // namespace Engine::Render
