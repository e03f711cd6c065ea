/*
 * Checks the button's state at the moment of the click and runs the handlers before it returns.
 */
#include "engine/canvasui/Button.h"

namespace Engine::CanvasUi {

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) {
        return false;
    }
    onClick.Invoke();
    return true;
}

}  // namespace Engine::CanvasUi
