#pragma once
#include "engine/render/Camera2D.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Render {

class Renderer;
struct Material;

// Base of the components that draw into the world (sprites, tile layers): the sorting layer and order
// that place them among the others, and their material. While enabled on an active object a renderer
// is on the draw list that SceneRenderer walks, so a frame visits only live renderers. Main thread only.
class Renderer2D : public Engine::Scene::Component {
public:
    Renderer2D();
    ~Renderer2D() override;

    const std::string& SortingLayerName() const { return sortingLayerName; }
    void SetSortingLayerName(std::string name) { sortingLayerName = std::move(name); }
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order) { sortingOrder = order; }

    const std::shared_ptr<Material>& SharedMaterial() const { return sharedMaterial; }
    void SetSharedMaterial(std::shared_ptr<Material> material) { sharedMaterial = std::move(material); }

    // Whether the last draw found any part of it inside the camera's view.
    bool IsVisible() const { return visible; }

    // Draws what lies inside the camera's view. Returns the number of pictures drawn.
    virtual std::size_t Draw(Renderer& renderer, const Camera2D& camera) = 0;

    // The renderers enabled on active objects, in the order they were enabled.
    static const std::vector<Renderer2D*>& Enabled();

    // For SceneRenderer: records the outcome of the last draw.
    void SetVisible(bool value) { visible = value; }
    // The enable sequence, the tie-breaker between equal sorting keys.
    std::uint64_t Sequence() const { return sequence; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    std::shared_ptr<Material> sharedMaterial;
    bool visible = false;
    bool listed = false;
    std::uint64_t sequence = 0;
};

}  // namespace Engine::Render
