/*
 * Checks the emitter's arithmetic by itself, then the component that puts it into a scene and onto
 * the screen. The emitter tests share one def and step it by hand, with a constant in place of the
 * random source where exact positions and counts matter. The two component tests let a frame
 * harness advance the object, then draw one frame in a headless window and read its pixels back.
 * There the harness has to step before drawing, since the picture shows whatever particles are
 * alive by then.
 */
#include "engine/particles/ParticleEmitter.h"

#include "engine/core/Runtime.h"
#include "engine/particles2d/ParticleSystem.h"
#include "engine/platform/Image.h"
#include "engine/render/Camera2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"
#include "engine/render/Window.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace Engine::Particles {
namespace {

// Every random draw gives the same number: particles then leave exactly as the def says.
ParticleEmitter::RandomSource Always(float value) {
    // The value is captured by copy, so the source stays valid inside the emitter after this call
    // has returned.
    return [value] { return value; };
}

// Numbers chosen for easy sums: one birth each 0.1 s, a life of exactly 2 s, and a cone from 45 to
// 135 degrees. A constant draw of 0.5 picks the middle of each range, so speed 2 and straight up.
// With no radius the particles start exactly at the origin.
EmitterDef TenPerSecond() {
    EmitterDef def;
    def.rate = 10.0f;
    def.lifetimeMin = def.lifetimeMax = 2.0f;
    def.speedMin = 1.0f;
    def.speedMax = 3.0f;
    def.direction = 90.0f;
    def.spread = 90.0f;
    def.emitRadius = 0.0f;
    def.maxParticles = 100;
    return def;
}

void Simulate(ParticleEmitter& emitter, float seconds, Vector2 origin = {}) {
    // Rounded rather than cut off, because a product such as 1.2 * 50 may land just under 60 in
    // floating point and would lose a frame.
    for (int frame = 0; frame < static_cast<int>(std::lround(seconds * 50.0f)); ++frame) {
        emitter.Update(0.02f, origin);
    }
}

TEST(ParticleEmitter, EmitsAtItsRateAndMovesParticlesAlongTheCone) {
    ParticleEmitter emitter(TenPerSecond(), Always(0.5f));
    emitter.Play();
    Simulate(emitter, 1.0f, {5.0f, -2.0f});
    // At 0.02 s a frame each update is worth 0.2 of a birth, so one particle appears every fifth
    // frame and 50 frames give 10.
    ASSERT_EQ(emitter.Particles().size(), 10u);
    // The oldest was born in the fifth frame and has flown straight up at the middle speed since.
    const Particle& oldest = emitter.Particles().front();
    EXPECT_NEAR(oldest.position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(oldest.position.y, -2.0f + 2.0f * oldest.age, 1e-3f);
    // Born in frame 5 of 50, it has lived about 45 frames, 0.9 s. The tolerance leaves room for
    // one frame either way.
    EXPECT_NEAR(oldest.age, 0.9f, 0.03f);
}

TEST(ParticleEmitter, StopEndsBirthsAndTheLivingFinishTheirLives) {
    ParticleEmitter emitter(TenPerSecond(), Always(0.5f));
    emitter.Play();
    Simulate(emitter, 1.0f);
    emitter.Stop();
    EXPECT_FALSE(emitter.IsPlaying());
    EXPECT_TRUE(emitter.IsAlive());
    // Births fell at about 0.1 to 1.0 s. At 2.2 s the oldest have passed their 2 s and the younger
    // ones have not, so the count lies between 0 and 10.
    Simulate(emitter, 1.2f);
    EXPECT_FALSE(emitter.Particles().empty());
    EXPECT_LT(emitter.Particles().size(), 10u);
    // At 3.2 s even the last one, born at about 1.0 s, is over its 2 s life.
    Simulate(emitter, 1.0f);
    EXPECT_TRUE(emitter.Particles().empty());
    EXPECT_FALSE(emitter.IsAlive());
}

TEST(ParticleEmitter, NeverHoldsMoreThanItsMaximum) {
    EmitterDef def = TenPerSecond();
    // Without the cap 1.5 s would bring 15 births, and none would have died yet, so only the
    // maximum can hold the count at 4.
    def.maxParticles = 4;
    ParticleEmitter emitter(def, Always(0.5f));
    emitter.Play();
    Simulate(emitter, 1.5f);
    EXPECT_EQ(emitter.Particles().size(), 4u);
}

TEST(ParticleEmitter, ColourAndSizeGoFromBirthToEndOverTheLife) {
    EmitterDef def = TenPerSecond();
    def.startColor = {1.0f, 0.0f, 0.0f, 1.0f};
    def.endColor = {0.0f, 0.0f, 1.0f, 0.0f};
    def.startSize = 1.0f;
    def.endSize = 0.0f;
    // No update is needed: colour and size are worked out from the def and the age and lifetime of
    // the particle passed in.
    const ParticleEmitter emitter(def);
    Particle particle;
    particle.lifetime = 2.0f;
    particle.age = 1.0f;
    EXPECT_FLOAT_EQ(emitter.ColorOf(particle).r, 0.5f);
    EXPECT_FLOAT_EQ(emitter.ColorOf(particle).b, 0.5f);
    EXPECT_FLOAT_EQ(emitter.ColorOf(particle).a, 0.5f);
    EXPECT_FLOAT_EQ(emitter.SizeOf(particle), 0.5f);
    // An age past the lifetime stays at the end value. Carried on in a straight line, the size
    // would be 1 - 1.5 = -0.5.
    particle.age = 3.0f;
    EXPECT_FLOAT_EQ(emitter.SizeOf(particle), 0.0f);
}

TEST(ParticleEmitter, DefaultRandomnessRepeatsFromRunToRunAndVaries) {
    EmitterDef def = TenPerSecond();
    def.emitRadius = 1.0f;
    ParticleEmitter first(def);
    ParticleEmitter second(def);
    first.Play();
    second.Play();
    Simulate(first, 1.0f);
    Simulate(second, 1.0f);
    ASSERT_EQ(first.Particles().size(), second.Particles().size());
    for (std::size_t i = 0; i < first.Particles().size(); ++i) {
        // Compared exactly, not nearly: both emitters must draw the same numbers in the same
        // order.
        EXPECT_EQ(first.Particles()[i].position, second.Particles()[i].position);
    }
    EXPECT_NE(first.Particles()[0].position, first.Particles()[1].position);
    for (const Particle& particle : first.Particles()) {
        const float speed = std::hypot(particle.velocity.x, particle.velocity.y);
        EXPECT_GE(speed, 1.0f - 1e-4f);
        EXPECT_LE(speed, 3.0f + 1e-4f);
        EXPECT_GE(particle.velocity.y, 0.0f);  // within 45 degrees of straight up
        // On the cone's edge, 45 degrees from vertical, the sideways and upward speeds are equal,
        // so inside it the sideways one can't be larger.
        EXPECT_LE(std::abs(particle.velocity.x), particle.velocity.y + 1e-4f);
    }
}

// Four pixels at 4 pixels per unit make the sprite one world unit wide. Being white, it takes on
// the tint unchanged.
std::shared_ptr<Render::Sprite> WhiteSquare() {
    Platform::Image pixels;
    pixels.width = pixels.height = 4;
    pixels.rgba.assign(4 * 4 * 4, 255);
    auto sprite = std::make_shared<Render::Sprite>();
    sprite->texture = std::make_shared<Render::TextureAsset>("particle", pixels);
    sprite->rect = {0, 0, 4, 4};
    sprite->pixelsPerUnit = 4.0f;
    return sprite;
}

TEST(ParticleSystem, PlaysAtItsObjectDrawsTintedInTheWorldPassAndClearsWhenDisabled) {
    TestSupport::FrameHarness harness;
    Render::WindowDef windowDef;
    windowDef.width = 64;
    windowDef.height = 64;
    windowDef.headless = true;
    Render::Window window(windowDef);

    auto& object = Scene::GameObject::Create("Zone");
    object.transform().SetPosition({10.0f, 10.0f, 0.0f});
    // Kept inactive while it is set up, so that play on awake starts with the finished def, source
    // and sprite when the object is activated.
    object.SetActive(false);
    auto& effect = object.AddComponent<Particles2D::ParticleSystem>();
    EmitterDef def = TenPerSecond();
    // With no speed and no radius all particles stay on the object's position, so the pixel to
    // test is known.
    def.speedMin = def.speedMax = 0.0f;
    def.startSize = def.endSize = 1.0f;
    def.startColor = def.endColor = {1.0f, 0.0f, 0.0f, 1.0f};
    effect.Emitter().SetDef(def);
    effect.Emitter().SetRandomSource(Always(0.5f));
    effect.SetSprite(WhiteSquare());
    effect.SetPlayOnAwake(true);
    object.SetActive(true);
    EXPECT_TRUE(effect.IsPlaying());
    harness.Step(30);
    ASSERT_FALSE(effect.Emitter().Particles().empty());

    Render::Camera2D camera;
    camera.position = {10.0f, 10.0f};
    // 64 pixels at 8 per unit show 8 units around the object. A particle of size 1 covers about 8
    // pixels, roughly 28 to 36, so (32, 32) is inside it and (5, 5) is background.
    camera.pixelsPerUnit = 8.0f;
    camera.width = camera.height = 64;
    window.BeginFrame({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_GT(Render::SceneRenderer::Draw(window.GetRenderer(), camera), 0u);
    window.Present();
    const Platform::Image frame = window.ReadPixels();
    EXPECT_EQ(frame.At(32, 32), (Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(frame.At(5, 5), (Color{0.0f, 0.0f, 0.0f, 1.0f}));

    // Disabling also removes the living particles at once, whereas the emitter's Stop lets them
    // finish their lives.
    effect.SetEnabled(false);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_TRUE(effect.Emitter().Particles().empty());
}

TEST(ParticleSystem, TheZonePictureDrawsAsTintedGlows) {
    TestSupport::FrameHarness harness;
    Render::WindowDef windowDef;
    windowDef.width = windowDef.height = 160;
    windowDef.headless = true;
    Render::Window window(windowDef);
    const Platform::Image picture =
        Platform::Image::LoadFromFile(CONTENT_DIR "/Effects/raid_zone_particle.png");
    // The sprite's rect below assumes a 16 pixel picture, so a different one ends the test here.
    ASSERT_EQ(picture.width, 16);
    auto sprite = std::make_shared<Render::Sprite>();
    sprite->texture = std::make_shared<Render::TextureAsset>("particle", picture);
    sprite->rect = {0, 0, 16, 16};
    sprite->pixelsPerUnit = 16.0f;

    auto& effect = Scene::GameObject::Create("Zone").AddComponent<Particles2D::ParticleSystem>();
    EmitterDef def;
    def.emitRadius = 1.5f;
    effect.Emitter().SetDef(def);
    effect.SetSprite(sprite);
    effect.Play();
    harness.Step(90);

    Render::Camera2D camera;
    camera.pixelsPerUnit = 32.0f;
    // The view is 5 units high, from y -1.5 to 3.5, with more room above the emitter than below
    // it.
    camera.position = {0.0f, 1.0f};
    camera.width = camera.height = 160;
    const Color night{0.05f, 0.08f, 0.06f, 1.0f};
    window.BeginFrame(night);
    Render::SceneRenderer::Draw(window.GetRenderer(), camera);
    window.Present();
    const Platform::Image frame = window.ReadPixels();
    EXPECT_GT(frame.CountPixelsDifferentFrom(night), 200u);
    // Cyan: no red added to the background anywhere.
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // The small allowance covers the rounding of the background colour when it is stored
            // in pixels.
            ASSERT_LE(frame.At(x, y).r, night.r + 0.02f);
        }
    }
    const auto folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    window.SaveScreenshot((folder / "ZoneParticles.png").string());
}

}  // namespace
}  // namespace Engine::Particles
