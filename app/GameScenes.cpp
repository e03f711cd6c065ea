#include "app/GameScenes.h"

#include "app/StartSceneLoader.h"
#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/input/InputSystem.h"
#include "engine/l10n/LocaleSelectors.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/tiled/MapTemplate.h"
#include "engine/tiled/TmxImporter.h"
#include "engine/ui/UiResources.h"
#include "game/backend/Update/AppUpdateService.h"
#include "game/camera/CameraFollowController.h"
#include "game/camera/FollowCamera.h"
#include "game/camera/PixelPerfectCamera.h"
#include "game/camera/PixelPerfectCameraZoom.h"
#include "game/characters/LocalNPC/NpcPatrol.h"
#include "game/characters/LocalNPC/NpcTemplates.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/core/Logging/Logger.h"
#include "game/maps/Binding/LocationGameplayController.h"
#include "game/match/Spawning/PlayerSpawnManager.h"
#include "game/scenes/SceneBootLoaders/FieldRaidExit.h"
#include "game/scenes/SceneBootLoaders/MainBootLoader.h"
#include "game/scenes/SceneBootLoaders/RaidBootLoader.h"
#include "game/scenes/SceneBootLoaders/RaidOfflineBootLoader.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/screens/Auth/AuthScreenController.h"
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
#include "game/screens/Raid/LocationSelectController.h"
#include "game/screens/Raid/RaidModalController.h"
#include "game/screens/Raid/RaidResultsController.h"
#include "game/screens/Responsive/ResponsiveUiManager.h"
#include "game/screens/Status/ConnectionErrorScreen.h"
#include "game/shelter/RaidZoneManager.h"
#include "game/shelter/SceneController/ShelterSceneController.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterContent.h"
#include "game/shelter/ShelterObjectPlacement.h"
#include "game/shelter/ShelterPlacementPanel.h"
#include "game/shelter/ShelterPlacementUIController.h"
#include "game/shelter/Triggers/ShelterMapTriggers.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
Engine::Scene::GameObject& AddCameraRig(Engine::Scene::Scene& scene) {
    Engine::Scene::GameObject& rig = scene.CreateGameObject("CameraRig");
    auto& follow = rig.AddComponent<Ui::Control::CameraFollowController>();
    Engine::Scene::GameObject& camera = scene.CreateGameObject("FollowCamera");
    camera.transform().SetParent(&rig.transform());
    auto& followCamera = camera.AddComponent<Ui::Control::FollowCamera>();
    auto& pixelCamera = camera.AddComponent<Ui::Control::PixelPerfectCamera>();
    camera.AddComponent<Ui::Control::PixelPerfectCameraZoom>().SetCamera(&pixelCamera);
    follow.SetVirtualCamera(&followCamera);
    return rig;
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
    // Kept across loads once made; a later shelter's manager gives way to it.
    scene.CreateGameObject("RaidZoneManager").AddComponent<Shelter::RaidZoneManager>();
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

constexpr const char* FIELD_MAP_FILE = "raid_field/raid_field.tmx";

// The "Field" scene's own map, shown until (or unless) the location's map is loaded over it: the
// shipped field map, read from the content folder, on an object named "Field".
void AddFieldBuiltInMap(Engine::Scene::Scene& scene) {
    const std::filesystem::path maps = Engine::Ui::UiResources::Root() / "maps";
    const auto resolver = [maps](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        std::ifstream file(maps / path, std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
    };
    Engine::Scene::GameObject& field = scene.CreateGameObject(GameScenes::FIELD);
    const auto text = resolver(FIELD_MAP_FILE);
    if (!text) {
        Engine::Console::Warning(std::string("Встроенная карта поля не найдена: ") + FIELD_MAP_FILE);
        return;
    }
    try {
        auto imported = std::make_shared<Engine::Tiled::ImportResult>(Engine::Tiled::ImportMap(
            std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), resolver, {},
            "field"));
        auto tiles = std::make_shared<Engine::Tiled::MapTiles>(
            Engine::Tiled::BuildMapTiles(imported->map, resolver, imported->errors));
        Engine::Scene::SceneManager::Instance().Instantiate(Engine::Tiled::MakeMapTemplate(imported, tiles),
                                                            &field.transform());
    } catch (const std::exception& error) {
        Engine::Console::Warning(std::string("Встроенная карта поля не загружена: ") + error.what());
    }
}

// Troopers on the field, placed beside its map (they stay when the location's map replaces it): one
// patrols a square, one stands and looks around.
void AddTroopers(Engine::Scene::Scene& scene) {
    auto& scenes = Engine::Scene::SceneManager::Instance();
    Engine::Scene::GameObject& group = scene.CreateGameObject("Troopers");
    if (auto* patrol = scenes.Instantiate(Characters::LocalNPC::TROOPER_TEMPLATE_NAME, {20, -12, 0},
                                          &group.transform())) {
        patrol->AddComponent<Characters::LocalNPC::NpcPatrol>().patrolPoints = {
            {20, -12}, {28, -12}, {28, -20}, {20, -20}};
    }
    if (auto* guard = scenes.Instantiate(Characters::LocalNPC::TROOPER_TEMPLATE_NAME, {24, -16, 0},
                                         &group.transform())) {
        guard->AddComponent<Characters::LocalNPC::NpcPatrol>().seed = 7;
    }
}

// The location select screen on its own, shown from the start.
void RegisterLocationSelectScene(Engine::Scene::SceneManager& scenes) {
    scenes.RegisterScene(GameScenes::LOCATION_SELECT, [](Engine::Scene::Scene& scene) {
        Engine::Scene::GameObject& object = scene.CreateGameObject("LocationSelect");
        object.AddComponent<Ui::UIDocument>();
        object.AddComponent<Ui::Raid::LocationSelectController>();
    });
}

// The field of the location select road: its built-in map, troopers, a camera over the map's middle,
// and its way out (Escape leaves the match and shows the raid's results).
void RegisterFieldScene(Engine::Scene::SceneManager& scenes) {
    scenes.RegisterScene(GameScenes::FIELD, [](Engine::Scene::Scene& scene) {
        AddFieldBuiltInMap(scene);
        AddTroopers(scene);
        AddCameraRig(scene).transform().SetPosition({24.0f, -16.0f, 0.0f});
        AddScreen<Ui::Raid::RaidResultsController>(scene, "RaidResults", OVERLAY_SORTING_ORDER);
        scene.CreateGameObject("FieldRaidExit").AddComponent<SceneBootLoaders::FieldRaidExit>();
    });
}

}  // namespace

void GameScenes::Register(const SceneOptions& options) {
    auto& scenes = Engine::Scene::SceneManager::Instance();
    // The player object the match's spawn manager and the scene boots instantiate, with its layers,
    // shots and weapon pickups.
    Characters::Player::RegisterCharacterTemplates(scenes);
    Characters::LocalNPC::RegisterNpcTemplates(scenes);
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
            // Beside the scene controller's debug overlay, which holds the corner.
            using Shelter::ShelterSceneController;
            Ui::DisplayData::DeveloperWidgets::AddTo(
                scene, ShelterSceneController::DEBUG_AREA_X + ShelterSceneController::DEBUG_AREA_WIDTH +
                           Ui::DisplayData::DeveloperWidgets::PANEL_MARGIN);
        }
    });
    scenes.RegisterScene(RAID, BuildRaid);
    scenes.RegisterScene(RAID_OFFLINE, BuildRaidOffline);
    RegisterLocationSelectScene(scenes);
    RegisterFieldScene(scenes);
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
