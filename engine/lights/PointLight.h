#pragma once
#include "engine/core/Math.h"

#include <memory>

namespace Engine::Render {
struct Camera2D;
class Renderer;
class Texture;
}  // namespace Engine::Render

namespace Engine::Platform {
struct Image;
}  // namespace Engine::Platform

namespace Engine::Lights {

// What a point light looks like. Distances in world units.
struct PointLightDef {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};  // its alpha scales the light like intensity does
    float intensity = 1.0f;               // 0..1: the share of the colour added at the centre
    float radius = 1.0f;                  // the glow fades to nothing at this distance from the centre
};

// A soft round glow in the top-down world, added to what is drawn under it (additive blending): full
// at the centre, falling smoothly to nothing at its radius, nothing beyond. No shadows. The glow's
// picture is made once per renderer and kept. Main thread only.
class PointLight final {
public:
    explicit PointLight(PointLightDef def = {});
    ~PointLight();
    PointLight(const PointLight&) = delete;
    PointLight& operator=(const PointLight&) = delete;

    const PointLightDef& Def() const { return def; }
    void SetDef(const PointLightDef& value) { def = value; }
    Color GetColor() const { return def.color; }
    void SetColor(Color value) { def.color = value; }

    // Adds the glow centred on the world point; false when nothing was drawn (dark, no radius, outside
    // the view).
    bool Draw(Render::Renderer& renderer, const Render::Camera2D& camera, Vector2 centre);

    // The glow's picture: white, its alpha falling from 1 at the centre to 0 at the inscribed circle.
    static Platform::Image GlowImage(int size);
    static constexpr int GLOW_SIZE = 128;

private:
    PointLightDef def;
    std::shared_ptr<Render::Texture> glow;
    const void* glowRenderer = nullptr;  // identity of the renderer that made glow
};

}  // namespace Engine::Lights
