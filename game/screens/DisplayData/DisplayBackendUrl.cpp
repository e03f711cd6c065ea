/*
 * Puts the backend's host on a label once, at wake; SetText has to come first, and an unset label
 * is skipped.
 */
#include "game/screens/DisplayData/DisplayBackendUrl.h"

#include "engine/canvasui/Text.h"
#include "game/core/Endpoints/BackendConfig.h"

namespace Ui::DisplayData {

void DisplayBackendUrl::SetText(Engine::CanvasUi::Text* label) {
    text = label;
}

void DisplayBackendUrl::Awake() {
    if (text) {
        text->SetText(Configs::BackendConfig::Host());
    }
}

}  // namespace Ui::DisplayData
