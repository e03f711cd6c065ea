#pragma once
#include "engine/scene/Component.h"

namespace Engine::Render {
struct Camera2D;
}

namespace Ui::Control {

// The pixel-perfect camera of a map scene's rig: draws the world at a whole number of screen pixels
// per world unit (the assets' pixels per unit), centred on the rig's follow camera (on its own object or
// below it; else on its own object), kept inside the bounds of that camera's 2D confiner, with the
// centre snapped so that the pixel grid of the world falls on whole screen pixels. Main thread only.
class PixelPerfectCamera final : public Engine::Scene::Component {
public:
    static constexpr int DEFAULT_ASSETS_PPU = 16;

    int AssetsPPU() const { return assetsPPU; }
    // Values below 1 are taken as 1: a camera never draws the world at zero size.
    void SetAssetsPPU(int value) { assetsPPU = value < 1 ? 1 : value; }

    // The view for a viewport of this many pixels.
    Engine::Render::Camera2D View(int width, int height) const;

private:
    int assetsPPU = DEFAULT_ASSETS_PPU;
};

}  // namespace Ui::Control
