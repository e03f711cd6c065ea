/*
 * Puts the application version on a label once, at wake; SetText has to come first, and an unset
 * label is skipped.
 */
#include "game/screens/DisplayData/DisplayVersion.h"

#include "engine/canvasui/Text.h"
#include "engine/platform/Application.h"

namespace Ui::DisplayData {

void DisplayVersion::SetText(Engine::CanvasUi::Text* label) {
    text = label;
}

void DisplayVersion::Awake() {
    if (text) {
        text->SetText(Engine::Platform::Application::Version());
    }
}

}  // namespace Ui::DisplayData
