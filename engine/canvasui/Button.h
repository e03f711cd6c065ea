#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Action.h"

namespace Engine::CanvasUi {

// A clickable canvas element: a press and a release of one pointer over the element (or over a child
// that takes the pointer) click it. Its look is the element's own graphics.
class Button final : public Scene::Component {
public:
    // Raised by each click while the button is active, enabled and interactable.
    Engine::Ui::Action<> onClick;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }

    // Raises onClick as a pointer's click does; false when the button takes no clicks now.
    bool Click();

private:
    bool interactable = true;
};

}  // namespace Engine::CanvasUi
