#pragma once
#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine::Render {
class Camera2D;
class Renderer;
struct Sprite;
}  // namespace Engine::Render

namespace Engine::Particles {

// How an emitter makes and moves its particles. Distances in world units (y up), times in seconds,
// angles in degrees counter-clockwise from +x.
struct EmitterDef {
    float rate = 12.0f;        // particles per second while emitting
    float lifetimeMin = 1.0f;  // each particle lives a time between the two
    float lifetimeMax = 1.6f;
    float speedMin = 0.2f;  // and starts at a speed between these two
    float speedMax = 0.6f;
    float direction = 90.0f;  // the middle of the cone the particles leave in
    float spread = 60.0f;     // the cone's full width
    float emitRadius = 0.5f;  // particles are born within this circle around the emitter
    float startSize = 0.25f;  // side of a particle at birth, shrinking or growing linearly to endSize
    float endSize = 0.05f;
    Color startColor{0.0f, 1.0f, 1.0f, 1.0f};  // tint at birth, fading linearly to endColor
    Color endColor{0.0f, 1.0f, 1.0f, 0.0f};
    std::size_t maxParticles = 64;  // births wait while this many are alive
};

struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
};

// A stream of short-lived particles in world space, drawn as tinted copies of one sprite. Stopping
// ends the births; the living particles finish their lives. Randomness comes from a source of numbers
// in [0, 1): a generator seeded with a fixed value unless the caller gives one, so runs repeat.
// Main thread only.
class ParticleEmitter final {
public:
    using RandomSource = std::function<float()>;

    explicit ParticleEmitter(EmitterDef def = {}, RandomSource random = {});

    const EmitterDef& Def() const { return def; }
    void SetDef(const EmitterDef& value) { def = value; }
    void SetRandomSource(RandomSource source);

    void Play();
    void Stop();
    // Stops and removes every particle.
    void Clear();
    // Whether it is making particles.
    bool IsPlaying() const { return emitting; }
    // Whether anything is left to draw or make.
    bool IsAlive() const { return emitting || !particles.empty(); }

    // Ages and moves the particles by dt seconds, removes those at the end of their lives, and makes
    // the births due, around origin.
    void Update(float dt, Vector2 origin);

    const std::vector<Particle>& Particles() const { return particles; }
    Color ColorOf(const Particle& particle) const;
    float SizeOf(const Particle& particle) const;

    // Draws every particle centred on its position; the number drawn (those inside the view).
    std::size_t Draw(Render::Renderer& renderer, const Render::Camera2D& camera,
                     const Render::Sprite& sprite) const;

private:
    void Emit(Vector2 origin);
    float Random(float low, float high);

    EmitterDef def;
    RandomSource random;
    std::vector<Particle> particles;
    float owed = 0.0f;  // births due but not made yet, as a fraction
    bool emitting = false;
};

}  // namespace Engine::Particles
