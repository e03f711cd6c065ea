/*
 * Checks the geometry of the canvas without drawing anything: resolving a placement against its
 * parent, scaling to pixels, finding the region under the pointer and laying out lines of text. Y
 * grows downwards throughout. Text expectations are built from the measured width and line height
 * of the font, so they do not depend on particular glyph sizes.
 */
#include "engine/canvas/HitTest.h"
#include "engine/canvas/Placement.h"
#include "engine/canvas/TextBlock.h"
#include "engine/render/Fonts.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine::Canvas {

void PrintTo(const Render::PixelRect& rect, std::ostream* out) {
    *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << "}";
}

namespace {

using Render::PixelRect;

// One row of the table below. The name also becomes the name of the generated test.
struct PlacementCase {
    const char* name;
    Placement placement;
    PixelRect expected;
};

// A parent of 200 x 100 whose top-left corner is at (50, 20).
constexpr PixelRect PARENT{50.0f, 20.0f, 200.0f, 100.0f};

class PlacementCases : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementCases, ResolvesAgainstTheParent) {
    EXPECT_EQ(Resolve(PARENT, GetParam().placement), GetParam().expected);
}

// The size is the anchor span plus sizeDelta, and the pivot point of the result sits on the anchor
// plus the offset. BottomRightCornerInside: the parent's corner is (250, 120), so x = 250 - 10 -
// 40 = 200 and y = 120 - 5 - 10 = 105. TopStripWithMargins: the width is 200 - 16 = 184 and x =
// 150 - 92 = 58. In the last case 200 - 300 is negative, so the size becomes zero at the parent's
// centre, (150, 70).
INSTANTIATE_TEST_SUITE_P(
    Canvas, PlacementCases,
    ::testing::Values(
        PlacementCase{"StretchFillsTheParent", Placement::Stretch(), PARENT},
        PlacementCase{"CentredFixedSize", Placement::At({0.5f, 0.5f}, {40.0f, 10.0f}), {130, 65, 40, 10}},
        PlacementCase{
            "TopLeftWithOffset", Placement::At({0.0f, 0.0f}, {40.0f, 10.0f}, {5.0f, 6.0f}), {55, 26, 40, 10}},
        PlacementCase{"BottomRightCornerInside",
                      Placement::At({1.0f, 1.0f}, {40.0f, 10.0f}, {-10.0f, -5.0f}),
                      {200, 105, 40, 10}},
        // A strip along the top with a margin of 8 on each side: the stretch shrinks by sizeDelta.
        PlacementCase{"TopStripWithMargins",
                      {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 8.0f}, {-16.0f, 30.0f}},
                      {58, 28, 184, 30}},
        PlacementCase{"PivotOffCentreOnAPointAnchor",
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {40.0f, 10.0f}},
                      {150, 60, 40, 10}},
        PlacementCase{"StretchNarrowerThanItsMarginsHasNoSize",
                      {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-300.0f, -300.0f}},
                      {150, 70, 0, 0}}),
    TestSupport::ByName());

TEST(Canvas, ToPixelsScalesPositionAndSize) {
    EXPECT_EQ(ToPixels({10, 20, 30, 40}, 2.0f), (PixelRect{20, 40, 60, 80}));
}

// Later regions lie over earlier ones, and the result is an index into the list. At (20, 20) the
// label at index 2 is on top but lets the pointer through, so the button at index 1 is hit.
TEST(Canvas, HitTestTakesTheTopmostRegionThatBlocksThePointer) {
    const std::vector<HitRegion> regions = {
        {{0, 0, 100, 100}, true},   // a background
        {{10, 10, 30, 30}, true},   // a button on it
        {{10, 10, 30, 30}, false},  // its label, which lets the pointer through
        {{60, 60, 20, 20}, true},   // a picture over the background's corner
    };
    EXPECT_EQ(TopmostAt(regions, {20, 20}), 1u);
    EXPECT_EQ(TopmostAt(regions, {70, 70}), 3u);
    EXPECT_EQ(TopmostAt(regions, {50, 50}), 0u);
    // Right and bottom edges are outside.
    EXPECT_EQ(TopmostAt(regions, {40, 20}), 0u);
    // The background ends at x = 100, which is already outside, so nothing is hit.
    EXPECT_EQ(TopmostAt(regions, {100, 50}), std::nullopt);
    EXPECT_EQ(TopmostAt({}, {1, 1}), std::nullopt);
}

TEST(Canvas, TextAlignsEachLineInsideItsRectangle) {
    const PixelRect rect{10, 20, 300, 200};
    const float lineHeight = Render::Fonts::LineHeight(16.0f);
    const float width = Render::Fonts::MeasureWidth("Hello", 16.0f);
    ASSERT_GT(width, 0.0f);

    TextStyle style;
    style.fontSize = 16.0f;
    style.alignment = TextAnchor::UpperLeft;
    // Each line break starts a new line one line height lower, and both lines begin at the left
    // edge.
    auto lines = LayoutText("Hello\nHello", rect, style);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].x, 10.0f);
    EXPECT_FLOAT_EQ(lines[0].y, 20.0f);
    EXPECT_FLOAT_EQ(lines[1].y, 20.0f + lineHeight);

    style.alignment = TextAnchor::MiddleCenter;
    lines = LayoutText("Hello", rect, style);
    ASSERT_EQ(lines.size(), 1u);
    // The space left over is split evenly: half of it goes before the line, and likewise above it.
    EXPECT_FLOAT_EQ(lines[0].x, 10.0f + (300.0f - width) / 2.0f);
    EXPECT_FLOAT_EQ(lines[0].y, 20.0f + (200.0f - lineHeight) / 2.0f);

    style.alignment = TextAnchor::LowerRight;
    lines = LayoutText("Hello", rect, style);
    // The rectangle ends at x = 10 + 300 = 310 and y = 20 + 200 = 220, and the line ends exactly
    // there.
    EXPECT_FLOAT_EQ(lines[0].x, 310.0f - width);
    EXPECT_FLOAT_EQ(lines[0].y, 220.0f - lineHeight);

    EXPECT_TRUE(LayoutText("", rect, style).empty());
}

TEST(Canvas, TextWrapsAtTheWidthOnlyWhenAsked) {
    const float word = Render::Fonts::MeasureWidth("word", 16.0f);
    // One word fits into a width of 1.5 words but two do not, so three words take three lines.
    const PixelRect narrow{0, 0, word * 1.5f, 100};
    TextStyle style;
    style.fontSize = 16.0f;
    EXPECT_EQ(LayoutText("word word word", narrow, style).size(), 3u);
    style.wrap = false;
    const auto lines = LayoutText("word word word", narrow, style);
    ASSERT_EQ(lines.size(), 1u);
    // Without wrapping the single line keeps its full width and runs past the rectangle; it is not
    // cut or shrunk.
    EXPECT_GT(lines[0].width, narrow.width);
}

}  // namespace
}  // namespace Engine::Canvas
