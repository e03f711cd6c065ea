/*
 * Polls the config service from Start and then on each Update until its configuration is loaded,
 * then draws once and sets wasConfigLoaded, which ends the polling. Without a resolved service,
 * IsConfigReady stays false and the polling goes on.
 */
#include "game/screens/DisplayData/ConfigDisplayManager.h"

#include "engine/di/Container.h"
#include "game/core/Services/IConfigService.h"
#include "game/screens/DisplayData/DisplayConfigData.h"

namespace Ui::DisplayData {

// Assign the display before the first refresh; one set after wasConfigLoaded is true is drawn only
// through ForceRefresh.
void ConfigDisplayManager::SetDisplayConfigData(DisplayConfigData* display) {
    displayConfigData = display;
}

void ConfigDisplayManager::Inject(Engine::Di::Container& container) {
    configService = container.TryResolve<Services::IConfigService>();
}

void ConfigDisplayManager::Start() {
    RefreshWhenLoaded();
}

void ConfigDisplayManager::Update() {
    if (!wasConfigLoaded) {
        RefreshWhenLoaded();
    }
}

// Draws without asking IsConfigReady and also ends the polling.
void ConfigDisplayManager::ForceRefresh() {
    RefreshDisplay();
    wasConfigLoaded = true;
}

bool ConfigDisplayManager::IsConfigReady() const {
    return configService && configService->IsConfigLoaded();
}

void ConfigDisplayManager::RefreshWhenLoaded() {
    if (IsConfigReady()) {
        RefreshDisplay();
        wasConfigLoaded = true;
    }
}

void ConfigDisplayManager::RefreshDisplay() {
    if (DisplayConfigData* display = displayConfigData.Get()) {
        display->DisplayConfig();
    }
}

}  // namespace Ui::DisplayData
