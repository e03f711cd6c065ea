#include "app/GameScenes.h"

#include "app/StartSceneLoader.h"
#include "engine/di/Container.h"
#include "engine/l10n/LocaleSelectors.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiResources.h"
#include "game/backend/Update/AppUpdateService.h"
#include "game/scenes/SceneBootLoaders/MainBootLoader.h"
#include "game/screens/Auth/AuthScreenController.h"
#include "game/screens/Common/UIDocument.h"
#include "game/screens/Hub/HubScreenController.h"
#include "game/screens/Localization/CustomLocaleSelector.h"
#include "game/screens/Localization/GamePushLocaleSelector.h"
#include "game/screens/Overlays/ProfileOverlayController.h"
#include "game/screens/Overlays/SettingsOverlayController.h"
#include "game/screens/Responsive/ResponsiveUiManager.h"
#include "game/screens/Status/ConnectionErrorScreen.h"

#include <memory>

namespace App {
namespace {

// A screen on its own object with its document, stored inactive: whoever needs it shows it.
// Documents of a higher sorting order draw over the others and take the pointer first.
template <typename Screen>
void AddScreen(Engine::Scene::Scene& scene, const char* name, int sortingOrder = 0) {
    Engine::Scene::GameObject& object = scene.CreateGameObject(name);
    object.SetActive(false);
    object.AddComponent<Ui::UIDocument>().SetSortingOrder(sortingOrder);
    object.AddComponent<Screen>();
}

constexpr int OVERLAY_SORTING_ORDER = 10;

}  // namespace

void GameScenes::Register() {
    auto& scenes = Engine::Scene::SceneManager::Instance();
    scenes.RegisterScene(FIRST_SCENE, [](Engine::Scene::Scene& scene) {
        scene.CreateGameObject("StartScript").AddComponent<StartSceneLoader>(FIRST_SCENE_DELAY);
    });
    scenes.RegisterScene(MAIN_MENU, [](Engine::Scene::Scene& scene) {
        AddScreen<Ui::Auth::AuthScreenController>(scene, "AuthScreen");
        AddScreen<Ui::Hub::HubScreenController>(scene, "HubScreen");
        AddScreen<Ui::Profile::ProfileOverlayController>(scene, "ProfileOverlay", OVERLAY_SORTING_ORDER);
        AddScreen<Ui::Settings::SettingsOverlayController>(scene, "SettingsOverlay", OVERLAY_SORTING_ORDER);
        AddScreen<Ui::Status::ConnectionErrorScreen>(scene, "ConnectionError");
        scene.CreateGameObject("MainBootLoader").AddComponent<SceneBootLoaders::MainBootLoader>();
    });
    // The responsive layout and the in-app update create themselves once the first scene has loaded
    // and stay across loads (later loads find them there and do nothing).
    Ui::Control::ResponsiveUiManager::InstallStartupHook();
    scenes.AddSceneLoadedListener([](Engine::Scene::Scene&) {
        Services::AppUpdateService::Bootstrap(Engine::Di::ProjectContext::Get());
    });
}

void GameScenes::ConfigureContent(const std::filesystem::path& contentFolder) {
    Engine::Ui::UiResources::SetRoot(contentFolder);
    auto& localization = Engine::L10n::LocalizationSettings::Get();
    localization.SetStringTablesFolder(contentFolder);
    localization.SetDefaultLocale("ru");
    localization.AddStartupSelector(std::make_shared<LocaleSelectors::GamePushLocaleSelector>());
    localization.AddStartupSelector(std::make_shared<LocaleSelectors::CustomLocaleSelector>());
    localization.AddStartupSelector(std::make_shared<Engine::L10n::SystemLocaleSelector>());
    localization.Initialize();
}

}  // namespace App
