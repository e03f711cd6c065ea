/*
 * Draws a light as a single additive picture: a generated white glow, tinted with the light's
 * colour and stretched over the square its radius spans on screen. Lights that are dark, have no
 * radius or lie outside the view return before a texture is made. The texture is made by the first
 * draw that gets past those checks and kept for later ones.
 */
#include "engine/lights/PointLight.h"

#include "engine/platform/Image.h"
#include "engine/render/Camera2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine::Lights {

PointLight::PointLight(PointLightDef lightDef) : def(lightDef) {}

PointLight::~PointLight() = default;

// Samples at pixel centres and scales to the half width, so the result is symmetric. With size 4,
// half is 2 and pixel (0, 1) has dx -0.75 and dy -0.25: distance 0.79, falloff 0.21, alpha 0.044,
// stored as 11.
Platform::Image PointLight::GlowImage(int size) {
    Platform::Image image;
    image.width = image.height = std::max(size, 1);
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 255);
    const float half = static_cast<float>(image.width) / 2.0f;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            // Squared: a bright core and a long soft rim rather than a cone.
            const float alpha = falloff * falloff;
            image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    return image;
}

bool PointLight::Draw(Render::Renderer& renderer, const Render::Camera2D& camera, Vector2 centre) {
    const float strength = std::clamp(def.color.a * def.intensity, 0.0f, 1.0f);
    // The negated comparison also turns away a NaN radius, which "radius <= 0" would let through.
    if (strength <= 0.0f || !(def.radius > 0.0f)) {
        return false;
    }
    const Render::PixelRect area = camera.WorldRectToScreen(
        {centre.x - def.radius, centre.y - def.radius, 2.0f * def.radius, 2.0f * def.radius});
    const Render::PixelRect view{0.0f, 0.0f, static_cast<float>(camera.width),
                                 static_cast<float>(camera.height)};
    if (area.Intersect(view).Empty()) {
        return false;
    }
    // A texture belongs to the renderer that made it, so a changed state pointer forces a new one.
    if (glow == nullptr || !glow->IsValid() || glowRenderer != renderer.State().get()) {
        glow = Render::Texture::FromImage(renderer, GlowImage(GLOW_SIZE));
        glowRenderer = renderer.State().get();
        if (glow == nullptr) {
            return false;
        }
    }
    Render::DrawOptions options;
    options.tint = {def.color.r, def.color.g, def.color.b, strength};
    options.additive = true;
    renderer.DrawTexture(*glow, area, options);
    return true;
}

}  // namespace Engine::Lights
