#pragma once
#include "engine/core/Math.h"
#include "engine/lights/PointLight.h"
#include "engine/render2d/Renderer2D.h"

namespace Engine::Lights2D {

// A point light on a game object: a glow centred on the object's position, drawn in the world pass
// among the other renderers (sorting layer and order), so it brightens what is drawn before it and
// stays under the UI. Main thread only.
class Light2D final : public Engine::Render::Renderer2D {
public:
    Lights::PointLight& Light() { return light; }
    const Lights::PointLight& Light() const { return light; }

    Color GetColor() const { return light.GetColor(); }
    void SetColor(Color value) { light.SetColor(value); }

    std::size_t Draw(Render::Renderer& renderer, const Render::Camera2D& camera) override;

private:
    Lights::PointLight light;
};

}  // namespace Engine::Lights2D
