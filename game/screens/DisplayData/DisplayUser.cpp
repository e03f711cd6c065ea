/*
 * Writes the session's user id on a label once, at wake. Both Inject and SetText must come before
 * Awake, and a session that begins later does not change the label.
 */
#include "game/screens/DisplayData/DisplayUser.h"

#include "engine/canvasui/Text.h"
#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/net/NakamaSession.h"
#include "game/backend/Interfaces/INakamaService.h"

namespace Ui::DisplayData {

void DisplayUser::SetText(Engine::CanvasUi::Text* label) {
    text = label;
}

void DisplayUser::Inject(Engine::Di::Container& container) {
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
}

void DisplayUser::Awake() {
    // Checked before the label, so a missing service is reported even when there is no label to
    // write on.
    if (!nakamaService) {
        Engine::Console::Error("[NakamaServiceExample] Сервис не был инжектирован");
        return;
    }
    if (!text) {
        return;
    }
    const auto session = nakamaService->Session();
    text->SetText(session ? session->UserId() : NO_SESSION);
}

}  // namespace Ui::DisplayData
