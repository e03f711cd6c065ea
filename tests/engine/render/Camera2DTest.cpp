/*
 * Checks the arithmetic of a 2D camera given by a centre position, a viewport in pixels and a
 * scale in pixels per unit. Confining and snapping return an adjusted copy, and the ray test maps
 * screen points back to the world. World y grows upwards while screen y grows downwards.
 */
#include "engine/render/Camera2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>

namespace {

using Engine::Rect;
using Engine::Vector2;
using Engine::Render::Camera2D;

Camera2D View(Vector2 position, int width, int height, float ppu) {
    Camera2D camera;
    camera.position = position;
    camera.width = width;
    camera.height = height;
    camera.pixelsPerUnit = ppu;
    return camera;
}

struct ConfineCase {
    std::string name;
    Vector2 from;
    Rect bounds;
    Vector2 expected;
};

// GoogleTest finds this overload through the argument's type and prints the case name in a failure
// instead of raw bytes.
void PrintTo(const ConfineCase& value, std::ostream* out) {
    *out << value.name;
}

class Confine : public ::testing::TestWithParam<ConfineCase> {};

// A 10 x 6 unit view (100 x 60 pixels at 10 per unit).
TEST_P(Confine, MovesTheViewTheLeastToStayInsideTheBounds) {
    const Camera2D confined = View(GetParam().from, 100, 60, 10.0f).ConfinedTo(GetParam().bounds);
    EXPECT_FLOAT_EQ(confined.position.x, GetParam().expected.x);
    EXPECT_FLOAT_EQ(confined.position.y, GetParam().expected.y);
}

// Half the view is 5 x 3 units, so in a 20 x 20 area the centre may lie in 5..15 by 3..17: (1, -4)
// moves to (5, 3) and (30, 19) to (15, 17). Bounds narrower than the view centre it, at 2 + 4 / 2
// = 4, and empty bounds leave it alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, Confine,
    ::testing::Values(
        ConfineCase{"Inside", {10.0f, 10.0f}, {0.0f, 0.0f, 20.0f, 20.0f}, {10.0f, 10.0f}},
        ConfineCase{"PastTheLowerLeft", {1.0f, -4.0f}, {0.0f, 0.0f, 20.0f, 20.0f}, {5.0f, 3.0f}},
        ConfineCase{"PastTheUpperRight", {30.0f, 19.0f}, {0.0f, 0.0f, 20.0f, 20.0f}, {15.0f, 17.0f}},
        ConfineCase{"WiderThanTheBounds", {0.0f, 10.0f}, {2.0f, 0.0f, 4.0f, 20.0f}, {4.0f, 10.0f}},
        ConfineCase{"EmptyBounds", {-7.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {-7.0f, 3.0f}}),
    [](const ::testing::TestParamInfo<ConfineCase>& tested) { return tested.param.name; });

// Every world point on the pixel grid lands on a whole pixel after snapping, for even and odd sizes,
// and the centre moves by at most half a pixel.
TEST(Camera2DSnap, GridPointsLandOnWholePixelsForEvenAndOddViewports) {
    // An odd size puts the centre in the middle of a pixel (101 / 2 = 50.5), so it needs another
    // snap offset than an even one.
    for (const auto& [width, height] : {std::pair{100, 60}, std::pair{101, 61}}) {
        const Camera2D camera = View({3.37f, -1.21f}, width, height, 32.0f);
        const Camera2D snapped = camera.PixelSnapped();
        EXPECT_LE(std::abs(snapped.position.x - camera.position.x) * 32.0f, 0.5f + 1e-4f);
        EXPECT_LE(std::abs(snapped.position.y - camera.position.y) * 32.0f, 0.5f + 1e-4f);
        for (const float world : {0.0f, 1.0f / 32.0f, 2.5f, -3.0f}) {
            const Vector2 screen = snapped.WorldToScreen({world, world});
            EXPECT_NEAR(screen.x, std::round(screen.x), 1e-3f) << width << " " << world;
            EXPECT_NEAR(screen.y, std::round(screen.y), 1e-3f) << height << " " << world;
        }
    }
}

}  // namespace

namespace {

TEST(Camera2DRay, RayThroughAPixelLooksDownOnItsWorldPoint) {
    const Camera2D camera = View({5.0f, 2.0f}, 100, 60, 10.0f);
    // The viewport's top-left pixel shows the world point 5 units left and 3 up of the centre.
    const Engine::Ray ray = camera.ScreenPointToRay({0.0f, 0.0f});
    EXPECT_EQ(ray.origin.XY(), Vector2(0.0f, 5.0f));
    EXPECT_LT(ray.origin.z, 0.0f);
    EXPECT_EQ(ray.direction, Engine::Vector3(0.0f, 0.0f, 1.0f));
    // The direction has length 1 along z, so going -VIEW_ORIGIN_Z from the origin ends on the
    // plane z = 0.
    EXPECT_EQ(camera.ScreenPointToRay({50.0f, 30.0f}).GetPoint(-Camera2D::VIEW_ORIGIN_Z),
              Engine::Vector3(5.0f, 2.0f, 0.0f));
}

}  // namespace
