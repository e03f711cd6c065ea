/*
 * Simulates a stream of short-lived particles and draws them as tinted, resized copies of one
 * sprite. Each update first ages, moves and removes the living particles, then turns the emission
 * rate into whole births and carries the fraction over in owed to the next call. Births take their
 * position, direction, speed and lifetime from one replaceable random source. Colour and size are
 * not stored: they are worked out from a particle's age whenever they are needed.
 */
#include "engine/particles/ParticleEmitter.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteDrawing.h"
#include "engine/render/Tile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <utility>

namespace Engine::Particles {

namespace {
constexpr std::uint32_t DEFAULT_SEED = 20261226;

// The generator sits behind a shared pointer because std::function may be copied: copies then go
// on with one common sequence instead of each replaying it.
ParticleEmitter::RandomSource SeededSource() {
    auto generator = std::make_shared<std::mt19937>(DEFAULT_SEED);
    return [generator] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*generator); };
}

float Lerp(float from, float to, float t) {
    return from + (to - from) * t;
}
}  // namespace

ParticleEmitter::ParticleEmitter(EmitterDef emitterDef, RandomSource source) : def(emitterDef) {
    SetRandomSource(std::move(source));
}

void ParticleEmitter::SetRandomSource(RandomSource source) {
    random = source ? std::move(source) : SeededSource();
}

void ParticleEmitter::Play() {
    emitting = true;
}

void ParticleEmitter::Stop() {
    emitting = false;
    // Dropping the fraction makes a later Play start counting from zero, so no birth is carried
    // across the pause.
    owed = 0.0f;
}

void ParticleEmitter::Clear() {
    Stop();
    particles.clear();
}

float ParticleEmitter::Random(float low, float high) {
    // The clamp keeps the result between low and high even if a caller's source returns something
    // outside the unit range.
    const float unit = std::clamp(random(), 0.0f, 1.0f);
    return low + (high - low) * unit;
}

void ParticleEmitter::Update(float dt, Vector2 origin) {
    if (dt < 0.0f) {
        dt = 0.0f;
    }
    for (Particle& particle : particles) {
        particle.age += dt;
        particle.position.x += particle.velocity.x * dt;
        particle.position.y += particle.velocity.y * dt;
    }
    // Removal comes before the births, so expired particles free their places under maxParticles
    // in the same update. It also runs while stopped, which lets the living ones finish.
    std::erase_if(particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
    if (!emitting) {
        return;
    }
    // At a rate of 10 and a dt of 0.25, owed becomes 2.5: two particles are born and 0.5 stays for
    // the next update. A negative rate counts as zero.
    owed += std::max(def.rate, 0.0f) * dt;
    // The tolerance keeps rounding from putting off a birth that is due (ten per second over 1 s).
    while (owed >= 1.0f - 1.0e-4f) {
        owed -= 1.0f;
        if (particles.size() >= def.maxParticles) {
            owed = 0.0f;  // a full emitter does not save up births for later
            break;
        }
        Emit(origin);
    }
}

void ParticleEmitter::Emit(Vector2 origin) {
    constexpr float DEGREES = std::numbers::pi_v<float> / 180.0f;
    Particle particle;
    // Uniform over the disc: the square root spreads the radii out.
    const float radius = def.emitRadius * std::sqrt(Random(0.0f, 1.0f));
    const float around = Random(0.0f, 2.0f * std::numbers::pi_v<float>);
    particle.position = {origin.x + radius * std::cos(around), origin.y + radius * std::sin(around)};
    // The random half-widths centre the cone on direction: 90 with a spread of 60 gives angles
    // from 60 to 120 degrees.
    const float angle = (def.direction + Random(-0.5f, 0.5f) * def.spread) * DEGREES;
    const float speed = Random(def.speedMin, def.speedMax);
    particle.velocity = {speed * std::cos(angle), speed * std::sin(angle)};
    // The lower limit keeps the lifetime above zero, since ColorOf and SizeOf divide by it.
    particle.lifetime = std::max(Random(def.lifetimeMin, def.lifetimeMax), 1.0e-3f);
    particles.push_back(particle);
}

Color ParticleEmitter::ColorOf(const Particle& particle) const {
    const float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    return {Lerp(def.startColor.r, def.endColor.r, t), Lerp(def.startColor.g, def.endColor.g, t),
            Lerp(def.startColor.b, def.endColor.b, t), Lerp(def.startColor.a, def.endColor.a, t)};
}

float ParticleEmitter::SizeOf(const Particle& particle) const {
    const float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    // An endSize below zero would make the interpolated side negative late in life; it is held at
    // zero instead.
    return std::max(Lerp(def.startSize, def.endSize, t), 0.0f);
}

std::size_t ParticleEmitter::Draw(Render::Renderer& renderer, const Render::Camera2D& camera,
                                  const Render::Sprite& sprite) const {
    std::size_t drawn = 0;
    for (const Particle& particle : particles) {
        const float size = SizeOf(particle);
        // DrawSprite is given the lower left corner, so half the side is taken off to centre the
        // sprite on the particle.
        const Vector2 lowerLeft{particle.position.x - size / 2.0f, particle.position.y - size / 2.0f};
        if (Render::DrawSprite(renderer, camera, sprite, lowerLeft, {size, size}, Render::TileFlip::NONE,
                               ColorOf(particle))) {
            ++drawn;
        }
    }
    return drawn;
}

}  // namespace Engine::Particles
