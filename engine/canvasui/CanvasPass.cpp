/*
 * Flattens the canvas trees into one list in drawing order, which serves both painting and hit
 * testing. Draw paints it from first to last and ObjectAt searches it from the end, so the graphic
 * seen on top is the first to be offered the pointer. Each call walks the scene anew and nothing
 * is cached. The entries hold plain pointers, so a list must be used before the scene changes.
 */
#include "engine/canvasui/CanvasPass.h"

#include "engine/canvas/HitTest.h"
#include "engine/canvas/Placement.h"
#include "engine/canvasui/Canvas.h"
#include "engine/canvasui/Graphic.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

#include <algorithm>

namespace Engine::CanvasUi {
namespace {

// parentRect is in canvas units; the canvas's own object takes it whole.
void Walk(Scene::GameObject& object, const Render::PixelRect& parentRect, float scale,
          std::vector<DrawnGraphic>& out, bool isCanvas = false) {
    const Render::PixelRect rect = isCanvas ? parentRect : RectTransform::RectIn(object, parentRect);
    const Render::PixelRect pixels = Engine::Canvas::ToPixels(rect, scale);
    // The object's own graphics go in before its children's, so children cover their parent.
    for (const Graphic* graphic : object.GetComponents<Graphic>()) {
        if (graphic->enabled()) {
            out.push_back({graphic, &object, pixels, scale});
        }
    }
    const Scene::Transform& node = object.transform();
    for (std::size_t index = 0; index < node.ChildCount(); ++index) {
        Scene::GameObject& child = node.GetChild(index).gameObject();
        // Skipping an inactive child leaves out its whole subtree.
        if (child.ActiveInHierarchy()) {
            // Passes the rectangle in canvas units, not pixels, so the scale is applied once at
            // each depth: at scale 2, x 10 becomes 20 pixels, and a grandchild is still placed
            // from 10.
            Walk(child, rect, scale, out);
        }
    }
}

}  // namespace

std::vector<DrawnGraphic> CanvasPass::Collect(Vector2Int outputSize) {
    std::vector<Canvas*> canvases = Scene::Object::FindObjectsOfType<Canvas>();
    std::erase_if(canvases, [](const Canvas* canvas) { return !canvas->enabled(); });
    // Higher orders come later and so paint over lower ones; canvases A, B, C with orders 1, 0, 1
    // become B, A, C.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* left, const Canvas* right) {
        return left->SortingOrder() < right->SortingOrder();
    });
    std::vector<DrawnGraphic> drawn;
    for (Canvas* canvas : canvases) {
        // A canvas under another canvas's tree is drawn with that tree.
        const Scene::Transform* parent = canvas->transform().Parent();
        // Without this its graphics would be listed twice. The search starts at the parent because
        // the canvas would find itself. Inside the outer tree, its own order and scale are not
        // used.
        if (parent != nullptr && parent->gameObject().GetComponentInParent<Canvas>() != nullptr) {
            continue;
        }
        Walk(canvas->gameObject(), canvas->RootRect(outputSize), canvas->ScaleFactor(), drawn, true);
    }
    return drawn;
}

std::size_t CanvasPass::Draw(Render::Renderer& renderer) {
    const std::vector<DrawnGraphic> drawn = Collect(renderer.OutputSize());
    for (const DrawnGraphic& item : drawn) {
        item.graphic->Draw(renderer, item.rect, item.scale);
    }
    return drawn.size();
}

Scene::GameObject* CanvasPass::ObjectAt(Vector2 point, Vector2Int outputSize) {
    const std::vector<DrawnGraphic> drawn = Collect(outputSize);
    std::vector<Engine::Canvas::HitRegion> regions;
    regions.reserve(drawn.size());
    for (const DrawnGraphic& item : drawn) {
        // Graphics that let the pointer through get a region as well, so that an index into
        // regions is also one into drawn.
        regions.push_back({item.rect, item.graphic->RaycastTarget()});
    }
    const auto hit = Engine::Canvas::TopmostAt(regions, point);
    return hit ? drawn[*hit].object : nullptr;
}

}  // namespace Engine::CanvasUi
