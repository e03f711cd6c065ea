#include "engine/canvasui/RectTransform.h"

#include "engine/canvasui/Canvas.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace Engine::CanvasUi {

std::optional<Render::PixelRect> RectTransform::ScreenRectOf(const Scene::GameObject& object,
                                                             Vector2Int outputSize) {
    // The chain from the object up to (not including) the canvas's object, then placed downwards.
    std::vector<const Scene::GameObject*> chain;
    const CanvasUi::Canvas* canvas = nullptr;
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
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const auto* placed = (*it)->GetComponent<RectTransform>()) {
            rect = Engine::Canvas::Resolve(rect, placed->GetPlacement());
        }
    }
    return Engine::Canvas::ToPixels(rect, canvas->ScaleFactor());
}

}  // namespace Engine::CanvasUi
