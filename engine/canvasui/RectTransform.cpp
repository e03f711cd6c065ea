/*
 * Turns placements into rectangles. RectIn resolves one element against its parent's rectangle,
 * and ScreenRectOf repeats that from the canvas down, staying in canvas units until the final
 * conversion to pixels.
 */
#include "engine/canvasui/RectTransform.h"

#include "engine/canvasui/Canvas.h"
#include "engine/canvasui/LayoutGroup.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace Engine::CanvasUi {

Scene::GameObject& RectTransform::CreateElement(Scene::GameObject& parent, std::string name,
                                                const Engine::Canvas::Placement& placement) {
    Scene::GameObject& object = Scene::GameObject::Create(std::move(name), &parent.transform());
    object.AddComponent<RectTransform>().SetPlacement(placement);
    return object;
}

// An enabled layout group on the direct parent wins over the object's own placement; a disabled
// one is passed over. The parent is looked up here, so a group on the canvas's own object works
// too.
Render::PixelRect RectTransform::RectIn(const Scene::GameObject& object,
                                        const Render::PixelRect& parentRect) {
    if (const Scene::Transform* parent = object.transform().Parent()) {
        const auto* group = parent->gameObject().GetComponent<LayoutGroup>();
        if (group != nullptr && group->enabled()) {
            return group->SlotOf(object, parentRect);
        }
    }
    const auto* placed = object.GetComponent<RectTransform>();
    return placed != nullptr ? Engine::Canvas::Resolve(parentRect, placed->GetPlacement()) : parentRect;
}

std::optional<Render::PixelRect> RectTransform::ScreenRectOf(const Scene::GameObject& object,
                                                             Vector2Int outputSize) {
    // The chain from the object up to (not including) the canvas's object, then placed downwards.
    std::vector<const Scene::GameObject*> chain;
    const CanvasUi::Canvas* canvas = nullptr;
    // The walk starts at the object itself, so one that carries a canvas leaves the chain empty
    // and gets the root rectangle.
    for (const Scene::Transform* node = &object.transform(); node != nullptr; node = node->Parent()) {
        canvas = node->gameObject().GetComponent<CanvasUi::Canvas>();
        if (canvas != nullptr) {
            break;
        }
        chain.push_back(&node->gameObject());
    }
    if (canvas == nullptr) {
        return std::nullopt;
    }
    Render::PixelRect rect = canvas->RootRect(outputSize);
    // Walked in reverse because each rectangle needs its parent's first: the outermost element is
    // placed in the root, the object last.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        rect = RectIn(**it, rect);
    }
    return Engine::Canvas::ToPixels(rect, canvas->ScaleFactor());
}

}  // namespace Engine::CanvasUi
