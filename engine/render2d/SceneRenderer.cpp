/*
 * Collects the active renderers with their sorting keys, sorts them and draws the smallest key
 * first, adding up the pictures drawn.
 */
#include "engine/render2d/SceneRenderer.h"

#include "engine/render/SortingLayers.h"
#include "engine/render2d/Renderer2D.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace Engine::Render {

std::size_t SceneRenderer::Draw(Renderer& renderer, const Camera2D& camera) {
    struct Entry {
        int layer;
        int order;
        std::uint64_t sequence;
        Renderer2D* renderer;
    };
    // Sorting a copy leaves the shared list in enable order.
    std::vector<Entry> entries;
    entries.reserve(Renderer2D::Enabled().size());
    for (Renderer2D* item : Renderer2D::Enabled()) {
        if (item->IsActiveAndEnabled()) {
            entries.push_back({SortingLayers::IndexOf(item->SortingLayerName()), item->SortingOrder(),
                               item->Sequence(), item});
        }
    }
    // std::sort does not keep equal elements in order, so the sequence settles ties and stops
    // overlapping renderers from swapping between frames.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.layer, a.order, a.sequence) < std::tie(b.layer, b.order, b.sequence);
    });
    std::size_t drawn = 0;
    for (const Entry& entry : entries) {
        drawn += entry.renderer->Draw(renderer, camera);
    }
    return drawn;
}

}  // namespace Engine::Render
