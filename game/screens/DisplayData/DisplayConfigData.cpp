/*
 * Shows the loaded configuration on labels and rebuilds its list of rows. Inject fetches the
 * service, SetFields supplies the labels, the container and the row template, and both must come
 * before Start, which makes the first attempt. DisplayConfig can be called again later; it checks
 * the store itself, writes the values and then leaves the rows to ShowRows.
 */
#include "game/screens/DisplayData/DisplayConfigData.h"

#include "engine/canvasui/Text.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/IConfigService.h"
#include "game/core/Utils/Format.h"
#include "game/screens/DisplayData/ConfigItemDisplay.h"

namespace Ui::DisplayData {
namespace {

using Logging::Logger;

// A label that was not given or no longer exists is skipped, so the other values are still
// written.
void Write(const Engine::Scene::Ref<Engine::CanvasUi::Text>& label, std::string text) {
    if (Engine::CanvasUi::Text* shown = label.Get()) {
        shown->SetText(std::move(text));
    }
}

}  // namespace

void DisplayConfigData::SetFields(Fields fields) {
    someBoolValueText = fields.someBoolValueText;
    someIntValueText = fields.someIntValueText;
    someStringValueText = fields.someStringValueText;
    listContainer = fields.listContainer;
    listItemPrefab = std::move(fields.listItemPrefab);
}

void DisplayConfigData::Inject(Engine::Di::Container& container) {
    configService = container.TryResolve<Services::IConfigService>();
}

// A single attempt with no retry: if the store loads later, something has to call DisplayConfig.
void DisplayConfigData::Start() {
    if (IsLoaded()) {
        DisplayConfig();
    } else {
        Logger::Warning("Конфиг еще не загружен! Попробуйте позже.", TAG);
    }
}

// The store may report all documents held while the sample one loaded as JSON null: nothing to show.
bool DisplayConfigData::IsLoaded() const {
    return configService && configService->IsConfigLoaded() && configService->GameConfig() != nullptr;
}

void DisplayConfigData::DisplayConfig() {
    if (!IsLoaded()) {
        Logger::Warning("Конфиг не загружен!", TAG);
        return;
    }
    const auto config = configService->GameConfig();
    Write(someBoolValueText, Utils::ToText(config->someBoolValue));
    Write(someIntValueText, Utils::ToText(config->someIntValue));
    Write(someStringValueText, config->someStringValue);
    // Comes after the three values, so a missing container or template costs only the rows.
    ShowRows();
    Logger::Info("Конфиг отображен в UI", TAG);
}

// Reads the configuration without a null check, so it must be called only once IsLoaded has held,
// as DisplayConfig does.
void DisplayConfigData::ShowRows() {
    Engine::Scene::Transform* container = listContainer.Get();
    if (container == nullptr || !listItemPrefab) {
        Logger::Warning("listContainer или listItemPrefab не назначены!", TAG);
        return;
    }
    // Walking by index reaches every old row only while Destroy leaves the child list unchanged
    // during the loop.
    for (std::size_t index = 0; index < container->ChildCount(); ++index) {
        Engine::Scene::Object::Destroy(container->GetChild(index).gameObject());
    }
    const auto config = configService->GameConfig();
    for (const Configs::ConfigItem& item : config->someList) {
        Engine::Scene::GameObject* row =
            Engine::Scene::SceneManager::Instance().Instantiate(listItemPrefab, container);
        if (row == nullptr) {
            continue;
        }
        // A row with its own ConfigItemDisplay spreads the entry over several labels. Otherwise
        // the first label found gets one line: id 7 and price 30 begin it with "ID:7, Price:30, ".
        // A row with neither stays as the template made it.
        if (auto* display = row->GetComponent<ConfigItemDisplay>()) {
            display->SetupItem(item);
        } else if (auto* label = row->GetComponentInChildren<Engine::CanvasUi::Text>()) {
            label->SetText(
                Utils::Format("ID:{0}, Price:{1}, PriceType:{2}, ", item.id, item.price, item.priceType) +
                Utils::Format("Count:{0}, Type:{1}", item.rewardCount, item.rewardType));
        }
    }
}

}  // namespace Ui::DisplayData
