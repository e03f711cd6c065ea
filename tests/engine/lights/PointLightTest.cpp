#include "engine/lights/PointLight.h"

#include "engine/lights2d/Light2D.h"
#include "engine/platform/Image.h"
#include "engine/render/Camera2D.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Engine::Lights {
namespace {

constexpr int SIZE = 64;
const Color DUSK{0.1f, 0.1f, 0.1f, 1.0f};

Render::WindowDef Headless() {
    Render::WindowDef def;
    def.width = def.height = SIZE;
    def.headless = true;
    return def;
}

// 8 pixels to the unit, the world origin on pixel (32, 32).
Render::Camera2D Camera() {
    Render::Camera2D camera;
    camera.pixelsPerUnit = 8.0f;
    camera.width = camera.height = SIZE;
    return camera;
}

// The light drawn over a dusk-grey target; what it drew and the pixels.
struct Lit {
    bool drawn = false;
    Platform::Image pixels;
};

Lit DrawOnTarget(PointLight& light, Vector2 centre) {
    Render::Window window(Headless());
    Render::Renderer& renderer = window.GetRenderer();
    Render::RenderTarget target(renderer, SIZE, SIZE);
    renderer.SetTarget(&target);
    renderer.Clear(DUSK);
    Lit lit;
    lit.drawn = light.Draw(renderer, Camera(), centre);
    renderer.SetTarget(nullptr);
    lit.pixels = target.ReadPixels();
    return lit;
}

TEST(PointLight, GlowIsBrightestAtTheCentreTintedByItsColourAndEndsAtItsRadius) {
    PointLight light({{1.0f, 0.5f, 0.0f, 1.0f}, 1.0f, 2.0f});  // 16 pixels of radius
    const Lit lit = DrawOnTarget(light, {0.0f, 0.0f});
    ASSERT_TRUE(lit.drawn);
    const Color centre = lit.pixels.At(32, 32);
    const Color halfway = lit.pixels.At(40, 32);
    // The colour is added to the dusk: full red, half green, no blue at all.
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_NEAR(centre.g, DUSK.g + 0.5f * (centre.r - DUSK.r), 0.05f);
    EXPECT_NEAR(centre.b, DUSK.b, 0.01f);
    EXPECT_GT(halfway.r, DUSK.r + 0.05f);
    EXPECT_LT(halfway.r, centre.r - 0.3f);
    EXPECT_LT(lit.pixels.At(46, 32).r, halfway.r);
    // Beyond the radius, the square's corners included, the target is untouched.
    for (const auto& [x, y] : {std::pair{50, 32}, {32, 14}, {45, 45}, {18, 18}, {0, 0}}) {
        const Color outside = lit.pixels.At(x, y);
        EXPECT_NEAR(outside.r, DUSK.r, 0.01f) << x << "," << y;
        EXPECT_NEAR(outside.g, DUSK.g, 0.01f) << x << "," << y;
    }
}

TEST(PointLight, IntensityScalesTheGlowAndADarkOrOffViewLightDrawsNothing) {
    PointLight full({{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 2.0f});
    PointLight dim({{0.0f, 0.0f, 1.0f, 1.0f}, 0.4f, 2.0f});
    const float fullBlue = DrawOnTarget(full, {0.0f, 0.0f}).pixels.At(32, 32).b;
    const float dimBlue = DrawOnTarget(dim, {0.0f, 0.0f}).pixels.At(32, 32).b;
    EXPECT_NEAR(dimBlue - DUSK.b, 0.4f * (fullBlue - DUSK.b), 0.05f);

    PointLight dark({{0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, 2.0f});
    EXPECT_FALSE(DrawOnTarget(dark, {0.0f, 0.0f}).drawn);
    const Lit away = DrawOnTarget(full, {10.0f, 0.0f});  // its glow ends 2 units past the view's edge
    EXPECT_FALSE(away.drawn);
    EXPECT_EQ(away.pixels.CountPixelsDifferentFrom(DUSK, 2), 0u);
}

TEST(Light2D, GlowsAtItsObjectInTheWorldPass) {
    TestSupport::FrameHarness harness;
    Render::Window window(Headless());
    auto& object = Scene::GameObject::Create("Lamp");
    object.transform().SetPosition({2.0f, 1.0f, 0.0f});
    auto& lamp = object.AddComponent<Lights2D::Light2D>();
    lamp.Light().SetDef({{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 1.0f});
    lamp.SetColor({0.0f, 1.0f, 0.0f, 1.0f});

    window.BeginFrame(DUSK);
    EXPECT_EQ(Render::SceneRenderer::Draw(window.GetRenderer(), Camera()), 1u);
    window.Present();
    const Platform::Image frame = window.ReadPixels();
    // (2, 1) in the world is pixel (48, 24): green there, the world origin left dark.
    EXPECT_GT(frame.At(48, 24).g, 0.8f);
    EXPECT_NEAR(frame.At(48, 24).r, DUSK.r, 0.01f);
    EXPECT_NEAR(frame.At(32, 32).g, DUSK.g, 0.01f);
    EXPECT_TRUE(lamp.IsVisible());
}

}  // namespace
}  // namespace Engine::Lights
