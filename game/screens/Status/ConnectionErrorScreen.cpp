/*
 * Describes the connection error screen to its base controller and gives it a themed background on
 * binding. Inject has to run before Bind, which uses the theme service.
 */
#include "game/screens/Status/ConnectionErrorScreen.h"

#include "engine/di/Container.h"
#include "game/backend/Interfaces/IThemeService.h"

namespace Ui::Status {

namespace {
// A free function, because the base constructor needs the definition before this class's members
// exist.
ScreenDef Definition() {
    ScreenDef def;
    def.tag = ConnectionErrorScreen::TAG;
    def.screenName = "ConnectionError";
    return def;
}
}  // namespace

ConnectionErrorScreen::ConnectionErrorScreen() : ScreenController(Definition()) {}

void ConnectionErrorScreen::Inject(Engine::Di::Container& container) {
    themeService = container.TryResolve<Interfaces::IThemeService>();
}

void ConnectionErrorScreen::Show() {
    gameObject().SetActive(true);
}

void ConnectionErrorScreen::Bind() {
    SetThemedBackground(Find("connection-error-bg"), themeService.get(), "auth");
    if (!Find("connection-error")) {
        ReportMissing("connection-error");
    }
}

}  // namespace Ui::Status
