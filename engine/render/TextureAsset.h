#pragma once
#include "engine/platform/Image.h"

#include <map>
#include <memory>
#include <string>

namespace Engine::Render {

class Renderer;
class Texture;

// A picture kept in memory as an asset (a tileset atlas, a sprite sheet), independent of any renderer:
// a renderer gets its own texture of it on first use. Carries the settings the diagnostics report.
// Main thread only.
class TextureAsset final {
public:
    TextureAsset(std::string assetName, Platform::Image pixels);

    const std::string& Name() const { return name; }
    int Width() const { return image.width; }
    int Height() const { return image.height; }
    const Platform::Image& Pixels() const { return image; }

    // Settings as texts, as the diagnostics print them.
    std::string filterMode = "Point";
    std::string format = "RGBA32";
    int mipmapCount = 1;
    int anisoLevel = 0;
    std::string wrapMode = "Clamp";

    // The texture of this picture for a renderer, made on first use; null when it cannot be made.
    const Texture* TextureFor(Renderer& renderer) const;

private:
    std::string name;
    Platform::Image image;
    mutable std::map<const Renderer*, std::shared_ptr<Texture>> textures;
};

}  // namespace Engine::Render
