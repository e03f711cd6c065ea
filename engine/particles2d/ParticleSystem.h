#pragma once
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/Sprite.h"
#include "engine/render2d/Renderer2D.h"

#include <memory>

namespace Engine::Particles2D {

// A particle effect on a game object: an emitter at the object's position, stepped by the game's
// frame time and drawn in the world pass with the other renderers (sorting layer and order). Started
// when enabled if playOnAwake is set; disabling it stops the births and clears what was alive.
// Main thread only.
class ParticleSystem final : public Engine::Render::Renderer2D {
public:
    Particles::ParticleEmitter& Emitter() { return emitter; }
    const Particles::ParticleEmitter& Emitter() const { return emitter; }

    // The picture each particle is a tinted copy of; nothing is drawn without one.
    const std::shared_ptr<Render::Sprite>& GetSprite() const { return sprite; }
    void SetSprite(std::shared_ptr<Render::Sprite> value) { sprite = std::move(value); }
    bool PlayOnAwake() const { return playOnAwake; }
    void SetPlayOnAwake(bool value) { playOnAwake = value; }

    void Play() { emitter.Play(); }
    // Ends the births; the living particles finish their lives.
    void Stop() { emitter.Stop(); }
    bool IsPlaying() const { return emitter.IsPlaying(); }

    std::size_t Draw(Render::Renderer& renderer, const Render::Camera2D& camera) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Particles::ParticleEmitter emitter;
    std::shared_ptr<Render::Sprite> sprite;
    bool playOnAwake = false;
};

}  // namespace Engine::Particles2D
