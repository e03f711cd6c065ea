/*
 * Ties a particle emitter to a game object's life: enabling may start it, updates step it by the
 * frame time, and disabling empties it.
 */
#include "engine/particles2d/ParticleSystem.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace Engine::Particles2D {

void ParticleSystem::OnEnable() {
    Renderer2D::OnEnable();
    if (playOnAwake) {
        emitter.Play();
    }
}

void ParticleSystem::OnDisable() {
    emitter.Clear();
    Renderer2D::OnDisable();
}

void ParticleSystem::Update() {
    const Vector3 position = transform().Position();
    // The position matters only for new births; living particles keep their own world positions,
    // so a moving object leaves a trail.
    emitter.Update(Time::Time::DeltaTime(), {position.x, position.y});
}

std::size_t ParticleSystem::Draw(Render::Renderer& renderer, const Render::Camera2D& camera) {
    if (!sprite) {
        SetVisible(false);
        return 0;
    }
    const std::size_t drawn = emitter.Draw(renderer, camera, *sprite);
    // Visibility follows what was really drawn, so an effect with no particle in view counts as
    // invisible.
    SetVisible(drawn > 0);
    return drawn;
}

}  // namespace Engine::Particles2D
