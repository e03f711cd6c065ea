#include "app/GameScenes.h"

#include "app/StartSceneLoader.h"
#include "engine/di/Container.h"
#include "engine/input/InputSystem.h"
#include "engine/l10n/LocaleSelectors.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiResources.h"
#include "game/backend/Update/AppUpdateService.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/core/Logging/Logger.h"
#include "game/maps/Binding/LocationGameplayController.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/scenes/SceneBootLoaders/MainBootLoader.h"
#include "game/scenes/SceneBootLoaders/RaidBootLoader.h"
#include "game/scenes/SceneBootLoaders/RaidOfflineBootLoader.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/screens/Auth/AuthScreenController.h"
#include "game/screens/Camera/CameraFollowController.h"
#include "game/screens/Camera/FollowCamera.h"
#include "game/screens/Camera/PixelPerfectCamera.h"
#include "game/screens/Camera/PixelPerfectCameraZoom.h"
#include "game/screens/Common/UIDocument.h"
#include "game/screens/DisplayData/DeveloperWidgets.h"
#include "game/screens/GameMenu/GameMenuController.h"
#include "game/screens/GameMenu/MenuButtonBridge.h"
#include "game/screens/Hub/HubScreenController.h"
#include "game/screens/Inventory/InventoryScreenController.h"
#include "game/screens/Localization/CustomLocaleSelector.h"
#include "game/screens/Localization/GamePushLocaleSelector.h"
#include "game/screens/Overlays/ProfileOverlayController.h"
#include "game/screens/Overlays/SettingsOverlayController.h"
#include "game/screens/Quest/QuestModalController.h"
#include "game/screens/Raid/ContainerViewController.h"
#include "game/screens/Raid/RaidModalController.h"
#include "game/screens/Responsive/ResponsiveUiManager.h"
#include "game/screens/Status/ConnectionErrorScreen.h"
#include "game/shelter/SceneController/ShelterSceneController.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterContent.h"
#include "game/shelter/ShelterObjectPlacement.h"
#include "game/shelter/ShelterPlacementPanel.h"
#include "game/shelter/ShelterPlacementUIController.h"
#include "game/shelter/Triggers/ShelterMapTriggers.h"

#include <exception>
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
constexpr int MENU_SORTING_ORDER = 20;

// The camera rig of a map scene: the follow controller on the rig, the follow camera with the
// pixel-perfect camera and its zoom on a child, which follows the local player once it is spawned.
void AddCameraRig(Engine::Scene::Scene& scene) {
    Engine::Scene::GameObject& rig = scene.CreateGameObject("CameraRig");
    auto& follow = rig.AddComponent<Ui::Control::CameraFollowController>();
    Engine::Scene::GameObject& camera = scene.CreateGameObject("FollowCamera");
    camera.transform().SetParent(&rig.transform());
    auto& followCamera = camera.AddComponent<Ui::Control::FollowCamera>();
    auto& pixelCamera = camera.AddComponent<Ui::Control::PixelPerfectCamera>();
    camera.AddComponent<Ui::Control::PixelPerfectCameraZoom>().SetCamera(&pixelCamera);
    follow.SetVirtualCamera(&followCamera);
}

// The pause menu listens for its action from the start: its object is active, its overlay closed.
// The on-screen menu button opens and closes it too.
void AddGameMenu(Engine::Scene::Scene& scene) {
    Engine::Scene::GameObject& object = scene.CreateGameObject("GameMenu");
    object.AddComponent<Ui::UIDocument>().SetSortingOrder(MENU_SORTING_ORDER);
    object.AddComponent<Ui::GameMenuController>();
    Ui::MenuButtonBridge::AddMenuButton(scene);
}

// The shelter's placeable things from the content folder, the ground they are placed on, the placement
// mode with its panel (hidden until asked for), and the scene controller that ties them together (with
// its debug status when the developer widgets are on).
void AddShelterPlacement(Engine::Scene::Scene& scene, Shelter::ShelterCatalog& catalog,
                         SceneBootLoaders::ShelterBootLoader& boot, bool showDebugInfo) {
    Shelter::ShelterContent::ConfigureGroundLayer();
    try {
        const Shelter::ShelterContent content =
            Shelter::ShelterContent::Load(Engine::Ui::UiResources::Root());
        content.RegisterTemplates(Engine::Scene::SceneManager::Instance());
        content.Fill(catalog);
        content.AddGround(scene);
    } catch (const std::exception& error) {
        Logging::Logger::Error(error.what(), "ShelterContent");
    }
    auto& placement =
        scene.CreateGameObject("ShelterObjectPlacement").AddComponent<Shelter::ShelterObjectPlacement>();
    placement.groundLayer = Shelter::ShelterContent::PlacementLayerMask();
    boot.shelterObjectPlacement = &placement;

    auto& panel =
        scene.CreateGameObject("ShelterPlacementUI").AddComponent<Shelter::ShelterPlacementUIController>();
    panel.shelterCatalog = &catalog;
    panel.shelterObjectPlacement = &placement;
    Shelter::ShelterPlacementPanel::Build(scene, Engine::Scene::SceneManager::Instance(), panel);

    scene.CreateGameObject("ShelterSceneController")
        .AddComponent<Shelter::ShelterSceneController>()
        .showDebugInfo = showDebugInfo;
}

// Binds the shelter's map when it is placed: camera bounds, walls, raid entry zones and the modal's
// road to the raid launcher, and the quest board and raid zone triggers.
void AddShelterMapBinding(Engine::Scene::Scene& scene) {
    Engine::Scene::GameObject& object = scene.CreateGameObject("LocationGameplay");
    object.AddComponent<Maps::LocationGameplayController>();
    object.AddComponent<Interactable::ShelterMapTriggers>();
}

// Binds a raid's map when it is placed: camera bounds and walls.
void AddRaidMapBinding(Engine::Scene::Scene& scene) {
    scene.CreateGameObject("LocationGameplay").AddComponent<Maps::LocationGameplayController>();
}

// The raid scenes' spawn manager: it makes the players from the one player template, under "Players".
Network::PlayerSpawnManager& AddPlayerSpawnManager(Engine::Scene::Scene& scene) {
    auto& spawner = scene.CreateGameObject("PlayerSpawnManager").AddComponent<Network::PlayerSpawnManager>();
    spawner.SetPlayerPrefab(Characters::PLAYER_TEMPLATE_NAME);
    spawner.SetPlayersContainer(&scene.CreateGameObject("Players").transform());
    return spawner;
}

// The online raid: the loot container view listens to the match from the start (its overlay closed),
// the spawn manager takes the players the match announces, the boot loads the map and starts the match.
void BuildRaid(Engine::Scene::Scene& scene) {
    AddCameraRig(scene);
    Engine::Scene::GameObject& containerView = scene.CreateGameObject("ContainerView");
    containerView.AddComponent<Ui::UIDocument>().SetSortingOrder(OVERLAY_SORTING_ORDER);
    containerView.AddComponent<Ui::Raid::ContainerViewController>();
    AddGameMenu(scene);
    AddRaidMapBinding(scene);
    AddPlayerSpawnManager(scene);
    scene.CreateGameObject("RaidBootLoader").AddComponent<SceneBootLoaders::RaidBootLoader>();
}

// The offline raid: the boot spawns the local player through the scene's spawn manager.
void BuildRaidOffline(Engine::Scene::Scene& scene) {
    AddCameraRig(scene);
    AddGameMenu(scene);
    AddRaidMapBinding(scene);
    Network::PlayerSpawnManager& spawner = AddPlayerSpawnManager(scene);
    auto& boot = scene.CreateGameObject("RaidOfflineBootLoader")
                     .AddComponent<SceneBootLoaders::RaidOfflineBootLoader>();
    boot.playerSpawnManager = &spawner;
}

}  // namespace

void GameScenes::Register(const SceneOptions& options) {
    auto& scenes = Engine::Scene::SceneManager::Instance();
    // The player object the match's spawn manager and the scene boots instantiate, with its layers,
    // shots and weapon pickups.
    Characters::Player::RegisterCharacterTemplates(scenes);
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
    scenes.RegisterScene(SHELTER, [options](Engine::Scene::Scene& scene) {
        AddCameraRig(scene);
        AddScreen<Ui::Inventory::InventoryScreenController>(scene, "InventoryScreen", OVERLAY_SORTING_ORDER);
        AddScreen<Ui::Raid::RaidModalController>(scene, "RaidModal", OVERLAY_SORTING_ORDER);
        AddScreen<Ui::Quest::QuestModalController>(scene, "QuestModal", OVERLAY_SORTING_ORDER);
        AddGameMenu(scene);
        AddShelterMapBinding(scene);
        auto& catalog = scene.CreateGameObject("ShelterCatalog").AddComponent<Shelter::ShelterCatalog>();
        auto& boot =
            scene.CreateGameObject("ShelterBootLoader").AddComponent<SceneBootLoaders::ShelterBootLoader>();
        boot.shelterCatalog = &catalog;
        boot.shelterObjectsContainer = &scene.CreateGameObject("ShelterObjects").transform();
        AddShelterPlacement(scene, catalog, boot, options.developerWidgets);
        if (options.developerWidgets) {
            Ui::DisplayData::DeveloperWidgets::AddTo(scene);
        }
    });
    scenes.RegisterScene(RAID, BuildRaid);
    scenes.RegisterScene(RAID_OFFLINE, BuildRaidOffline);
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

void GameScenes::InstallFrameHooks(Engine::Scene::FrameHooks& hooks) {
    auto previousInput = hooks.processInput;
    hooks.processInput = [previousInput] {
        if (previousInput) {
            previousInput();
        }
        Engine::Input::InputSystem::Update();
    };
    Engine::Physics::Physics2D::InstallHooks(hooks);
}

}  // namespace App
