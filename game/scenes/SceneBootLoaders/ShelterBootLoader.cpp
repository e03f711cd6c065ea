/*
 * Boots the shelter scene and keeps its contents stored. Start runs one chain: load the map behind
 * the loading screen, spawn the player, find and hide the modal screens, listen for placed
 * objects, then restore the stored shelter. Restored objects, records that could not be shown and
 * newly placed records sit in three lists, which SaveShelterStateAsync joins into one when an
 * object is placed, the program pauses or it quits. The isShelterRestored flag guards the stored
 * data: until a restore has succeeded, nothing is written.
 */
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"

#include "engine/async/ExitWork.h"
#include "engine/di/Container.h"
#include "engine/input/Keyboard.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/IPlayerProgressService.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Data/PlayerProgress.h"
#include "game/core/Data/ShelterObjectData.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/maps/Maps/MapReadinessChecker.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/maps/interfaces/IMapReadyGate.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/screens/interfaces/IInventoryScreen.h"
#include "game/screens/interfaces/ILoadingScreen.h"
#include "game/screens/interfaces/ILoadingScreenService.h"
#include "game/screens/interfaces/IRaidModal.h"
#include "game/screens/interfaces/LoadingScreenHandle.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterObject.h"
#include "game/shelter/ShelterObjectPlacement.h"

#include <exception>

namespace SceneBootLoaders {

namespace {

using Engine::Scene::GameObject;
using Logging::Logger;

// Used in both directions: to recognise a shelter location in the session context and to label the
// published map event.
constexpr const char* SHELTER_LOCATION_TYPE = "shelter";
constexpr const char* LOCAL_PLAYER_LAYER = "LocalPlayer";

}  // namespace

// The container's address is kept as well, because InjectSpawned needs it after the map load. The
// container must therefore outlive the start chain.
void ShelterBootLoader::Inject(Engine::Di::Container& sceneContainer) {
    playerProgressService = sceneContainer.TryResolve<Interfaces::IPlayerProgressService>();
    loadingScreenService = sceneContainer.TryResolve<Ui::LoadingScreen::ILoadingScreenService>();
    matchmakingService = sceneContainer.TryResolve<Interfaces::IMatchmakingService>();
    metaserverService = sceneContainer.TryResolve<Interfaces::IMetaserverService>();
    mapLoaderService = sceneContainer.TryResolve<Interfaces::IMapLoaderService>();
    mapReadyGate = sceneContainer.TryResolve<Interfaces::IMapReadyGate>();
    eventBus = sceneContainer.TryResolve<Services::IEventBus>();
    container = &sceneContainer;
}

// Closes the gate before Start launches the chain; LoadShelterMapAsync opens it again with or
// without a map.
void ShelterBootLoader::Awake() {
    if (mapReadyGate) {
        mapReadyGate->Reset();
    }
}

void ShelterBootLoader::Start() {
    SubscribeMatchmaking();
    sequence = Initialize();
    Engine::Async::Forget(sequence, "ShelterBootLoader start sequence");
}

std::string ShelterBootLoader::ShelterSlug() {
    // The context keeps the last raid's location after the raid: only a shelter location names this
    // scene's map; anything else would load a raid map into the shelter.
    const auto& slug = Services::RaidSessionContext::LocationSlug;
    const auto& type = Services::RaidSessionContext::LocationType;
    // All three conditions are needed. A slug "dark_forest" with type "raid" falls through to
    // DefaultShelterSlug, while a non-empty slug with type "shelter" is returned as it is.
    if (slug && !slug->empty() && type == SHELTER_LOCATION_TYPE) {
        return *slug;
    }
    return DefaultShelterSlug;
}

// The order matters. SpawnPlayer reads the spawn point found during the map load, and the state
// load moves the player that SpawnPlayer created. Placement is subscribed before the state load,
// so an object placed while that load is suspended is still recorded. An exception from the map
// step ends the chain before the spawn.
Engine::Async::Task<void> ShelterBootLoader::Initialize() {
    Logger::Info("Инициализация убежища...", TAG);
    co_await LoadShelterMapAsync();
    SpawnPlayer();
    FindUIControllers();
    SubscribeToPlacement();
    co_await LoadShelterStateAsync();
    Logger::Info("Убежище готово", TAG);
}

Engine::Async::Task<void> ShelterBootLoader::LoadShelterMapAsync() {
    const std::string slug = ShelterSlug();
    // Without a loader no screen is shown, but the gate still opens so that nothing waits for a
    // map that will not come. The chain then goes on to spawn the player at the designer's point
    // or the origin.
    if (!mapLoaderService) {
        Logger::Warning("MapLoaderService не инжектирован — карта убежища не загружена", TAG);
        if (mapReadyGate) {
            mapReadyGate->MarkReady();
        }
        co_return;
    }
    const Ui::LoadingScreen::LoadingScreenHandle handle =
        co_await Ui::LoadingScreen::LoadingScreenHandle::ShowAsync(loadingScreenService, "Убежище",
                                                                   "Загрузка карты", "Подготовка...");
    // The exception is carried out of the catch block because C++ does not allow co_await inside
    // one, and hiding the screen has to be awaited.
    std::exception_ptr failure;
    try {
        co_await LoadMapBehindScreenAsync(slug, handle.Controller());
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever happened, the gate opens and the loading screen goes: the scene must not wait for ever.
    if (mapReadyGate) {
        mapReadyGate->MarkReady();
    }
    co_await handle.HideAsync();
    // Rethrown only after the gate is open and the screen hidden, so the failure reaches
    // Initialize without blocking the scene.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Requires mapLoaderService, which the caller has checked. The slug is a copy that lives in the
// coroutine frame. The controller arrives as void*, so it must be exactly an ILoadingScreen
// pointer or null: the cast back performs no check.
Engine::Async::Task<void> ShelterBootLoader::LoadMapBehindScreenAsync(std::string slug,
                                                                      void* loadingController) {
    auto* loading = static_cast<Ui::LoadingScreen::ILoadingScreen*>(loadingController);
    const Engine::Scene::Ref<Ui::LoadingScreen::ILoadingScreen> screen(loading);
    // Capturing screen by reference is valid because both live in this coroutine's frame. Each
    // call asks for the controller anew, so a status set after a wait does not use an old pointer.
    auto status = [&screen](const std::string& text) {
        if (auto* controller = screen.Get()) {
            controller->SetStatus(text);
        }
    };
    // The catalogue has to be fetched before IsMapAvailable is asked about the slug. When it is
    // already loaded, this step and its status text are skipped.
    if (!mapLoaderService->IsCatalogLoaded()) {
        status("Получение каталога...");
        co_await mapLoaderService->CheckForUpdatesAsync();
    }
    // An unknown map is a normal return, not an exception: the caller opens the gate and hides the
    // screen, loadedMapObject stays as it was, and the player spawns without a map point.
    if (!mapLoaderService->IsMapAvailable(slug)) {
        Logger::Warning("Каталог не содержит карту '" + slug + "' — сцена будет пустой", TAG);
        co_return;
    }
    status("Загрузка карты...");
    // Progress is reported on the main thread while the load runs, and the loading screen stays up
    // until the load has ended.
    const Engine::Scene::Ref<GameObject> map =
        co_await mapLoaderService->LoadMapAsync(slug, [loading](float p) {
            if (loading != nullptr) {
                loading->SetProgress(p);
            }
        });
    if (!map) {
        Logger::Warning("AB карты '" + slug + "' не загрузилась", TAG);
        co_return;
    }
    loadedMapObject = map;
    // Announced before the wait for rendering, so subscribers can start working on the map while
    // its tiles are awaited.
    if (eventBus) {
        eventBus->Publish(Events::MapLoadedEvent{map, slug, SHELTER_LOCATION_TYPE});
    }
    status("Подготовка тайлов...");
    co_await Maps::MapReadinessChecker::WaitUntilRenderedAsync(map, 5.0f);
    // The map is checked again because it may have been destroyed during the wait. If it has no
    // spawn point, mapSpawnPosition stays empty and SpawnPlayer falls back to its other choices.
    if (auto* root = map.Get()) {
        if (GameObject* point = Maps::MapObjectFinder::FindRandomSpawnPoint(root)) {
            mapSpawnPosition = point->transform().Position();
            Logger::Info(Utils::Format("Spawn point из карты: {0} @ {1}", point->Name(),
                                       Utils::PositionText(*mapSpawnPosition)),
                         TAG);
        }
    }
    status("Готово");
    if (auto* controller = screen.Get()) {
        controller->SetProgress(1.0f);
    }
    Logger::Info("AB карта '" + slug + "' загружена и помещена в сцену", TAG);
}

// Leaves playerInstance unset when there is no template or it cannot be instantiated. The state
// load then has nobody to move, and SaveShelterStateAsync refuses to save.
void ShelterBootLoader::SpawnPlayer() {
    if (playerPrefab.empty()) {
        Logger::Error("Шаблон игрока не назначен", TAG);
        return;
    }
    Engine::Vector3 position{};
    // The map's point wins over the designer's, and the origin is the last resort. The test is
    // whether a point was found, not its value, so a map point at exactly (0, 0, 0) still beats a
    // designer point at (5, 2, 0).
    if (mapSpawnPosition) {
        position = *mapSpawnPosition;
    } else if (auto* designerPoint = spawnPoint.Get()) {
        position = designerPoint->Position();
    }
    GameObject* player = Engine::Scene::SceneManager::Instance().Instantiate(playerPrefab, position);
    if (player == nullptr) {
        Logger::Error("Шаблон игрока '" + playerPrefab + "' не найден", TAG);
        return;
    }
    playerInstance = player;
    player->SetName("LocalPlayer");
    player->SetTag("Player");
    // Injection comes before the controllers are set and the spawn is published, so both meet a
    // player whose components have had their Inject call.
    if (container != nullptr) {
        InjectSpawned(*player);
    } else {
        Logger::Warning("DI контейнер недоступен — зависимости игрока не настроены", TAG);
    }
    Characters::SetPlayerControllersEnabled(*player, true, false);
    // A negative index means that the layer name is unknown; the player then keeps the layer of
    // its template.
    if (const int layer = Engine::Physics::Physics2D::NameToLayer(LOCAL_PLAYER_LAYER); layer >= 0) {
        player->SetLayer(layer);
    }
    // Sets the body type whatever the template says. A template without a Rigidbody2D is accepted
    // and left as it is.
    if (auto* body = player->GetComponent<Engine::Physics::Rigidbody2D>()) {
        body->SetBodyType(Engine::Physics::RigidbodyType2D::Dynamic);
    }
    // Published last, when name, tag, layer and services are in place. The position is the spawn
    // point without z. If the state load later moves the player to a saved position, no second
    // event follows, but the transform carried here shows the move.
    if (eventBus) {
        eventBus->Publish(
            Events::PlayerSpawnedEvent{"local_player", Engine::Vector2(position.x, position.y), true,
                                       Engine::Scene::Ref<Engine::Scene::Transform>(player->transform())});
    }
    Logger::Debug("Игрок заспавнен в позиции " + Utils::PositionText(position), TAG);
}

// The container pointer must not be null. Each component is injected in its own try block, so one
// that throws a std::exception is logged and the rest of the player still gets its services.
void ShelterBootLoader::InjectSpawned(GameObject& player) {
    for (Engine::Scene::Component* component :
         player.GetComponentsInChildren<Engine::Scene::Component>(true)) {
        try {
            component->Inject(*container);
        } catch (const std::exception& error) {
            Logger::Error(Utils::Format("Ошибка инжекции в {0}: {1}", player.Name(), error.what()), TAG);
        }
    }
}

// Must run before Tab or the modal methods can have an effect: until then the references are empty
// and those calls do nothing. Each screen that is found starts hidden, and a scene without one of
// them is accepted.
void ShelterBootLoader::FindUIControllers() {
    inventoryController = Engine::Scene::Object::FindObjectOfType<Ui::Inventory::IInventoryScreen>(true);
    raidModalController = Engine::Scene::Object::FindObjectOfType<Ui::Raid::IRaidModal>(true);
    questModalController = Engine::Scene::Object::FindObjectOfType<Ui::Quest::IQuestModal>(true);
    if (auto* inventory = inventoryController.Get()) {
        inventory->Deactivate();
    }
    if (auto* raidModal = raidModalController.Get()) {
        raidModal->Deactivate();
    }
    if (auto* questModal = questModalController.Get()) {
        questModal->Deactivate();
    }
}

void ShelterBootLoader::SubscribeToPlacement() {
    // A subscription id of 0 means not subscribed, so a repeated call does not add a second
    // handler that would record each object twice. The handler captures this, which is why
    // OnDestroy has to unsubscribe.
    if (auto* placement = shelterObjectPlacement.Get(); placement != nullptr && placementSubscription == 0) {
        placementSubscription =
            placement->OnObjectPlaced.Subscribe([this](std::shared_ptr<Data::ShelterObjectData> record) {
                OnShelterObjectPlaced(std::move(record));
            });
    }
}

// Only begins the placement. The finished object comes back later through OnObjectPlaced to
// OnShelterObjectPlaced, which records and saves it.
void ShelterBootLoader::StartShelterObjectPlacement(const std::string& catalogId) {
    auto* placement = shelterObjectPlacement.Get();
    const Shelter::ShelterCatalog* catalog = shelterCatalog.Get();
    if (placement == nullptr || catalog == nullptr) {
        Logger::Warning("Система размещения убежища недоступна", TAG);
        return;
    }
    if (const auto item = catalog->GetItem(catalogId)) {
        placement->StartPlacement(catalogId, item->prefab);
    } else {
        Logger::Error("Объект не найден в каталоге: " + catalogId, TAG);
    }
}

void ShelterBootLoader::OnShelterObjectPlaced(std::shared_ptr<Data::ShelterObjectData> shelterData) {
    if (!shelterData) {
        return;
    }
    Logger::Info("Объект размещен в убежище: " + shelterData->CatalogId(), TAG);
    // Stored before the save starts, so that this save includes it. If the restore is not
    // finished, the save is skipped but the record stays in the list for the next one. The log
    // line above comes first because the move empties shelterData.
    placedShelterRecords.push_back(std::move(shelterData));
    Engine::Async::Forget(SaveShelterStateAsync(), "ShelterBootLoader save");
}

void ShelterBootLoader::Update() {
    auto* keyboard = Engine::Input::Keyboard::Current();
    // The keyboard can be null when there is no such device. The press is tested for this frame
    // only, so holding Tab toggles the inventory once.
    if (keyboard != nullptr && keyboard->WasPressedThisFrame(Engine::Input::Key::Tab)) {
        if (auto* inventory = inventoryController.Get()) {
            inventory->Toggle();
        }
    }
}

// The list is fixed here and not read from the map loader's catalogue, so a map added there is not
// offered until it also gets a row below.
void ShelterBootLoader::ShowRaidModal() {
    auto* modal = raidModalController.Get();
    if (modal == nullptr) {
        return;
    }
    modal->Show();
    modal->SetMaps({
        {"birch_grove", "Берёзовая роща", "easy", "Легко", "8/12", "15 мин", "Дерево, руда, травы"},
        {"dark_forest", "Тёмный бор", "medium", "Средне", "4/8", "20 мин", "Редкие ресурсы, ключи"},
        {"abandoned_mine", "Заброшенная шахта", "hard", "Сложно", "2/6", "25 мин", "Кристаллы, легендарки"},
    });
}

void ShelterBootLoader::ShowQuestModal(Ui::Quest::QuestInfo quest) {
    auto* modal = questModalController.Get();
    if (modal == nullptr) {
        return;
    }
    modal->Show();
    modal->SetQuest(quest);
}

Engine::Async::Task<void> ShelterBootLoader::LoadShelterStateAsync() {
    if (!playerProgressService) {
        Logger::Warning("PlayerProgressService не доступен", TAG);
        co_return;
    }
    // This local shared_ptr keeps the service alive while the coroutine is suspended, even if the
    // member lets go of it.
    const std::shared_ptr<Interfaces::IPlayerProgressService> progressService = playerProgressService;
    std::string failure;
    try {
        const bool loaded = co_await progressService->LoadProgressAsync();
        // A document that was not read from storage (a failed read keeps whatever was held, possibly
        // the empty one made at start-up) is neither shown nor saved: the next save would write it
        // over the player's stored progress.
        if (!loaded || !progressService->IsProgressLoaded()) {
            Logger::Error("Прогресс не загружен — убежище не восстановлено и не будет сохранено", TAG);
            // Returning here leaves isShelterRestored unset, which makes later saves skip as well.
            co_return;
        }
        const std::shared_ptr<Data::PlayerProgress> progress = progressService->PlayerProgress();
        Logger::Info(Utils::Format("Загрузка убежища: {0} объектов, уровень {1}",
                                   progress->ShelterObjects().size(), progress->ShelterLevel()),
                     TAG);
        const Engine::Vector2 saved = progress->LastShelterPosition();
        // A saved position within 0.00001 of the origin counts as none, and the player stays at
        // the spawn point. Comparing squares avoids a root: (0.3, 0.4) gives 0.25 and is restored,
        // (0, 0) gives 0 and is not.
        if (saved.x * saved.x + saved.y * saved.y >= 1e-10f) {
            if (auto* player = playerInstance.Get()) {
                const Engine::Vector3 position(saved.x, saved.y, 0.0f);
                player->transform().SetPosition(position);
                Logger::Debug("Игрок восстановлен на позиции: " + Utils::PositionText(position), TAG);
            }
        }
        InstantiateShelterObjects(progress->ShelterObjects());
        // Set only after the objects have been created. If that step throws, the flag stays unset
        // and a half-restored shelter cannot overwrite the stored one. A missing parent container
        // does not prevent it, because the records are then all kept for the next save.
        isShelterRestored = true;
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка загрузки убежища: " + failure, TAG);
}

// Divides the stored records so that none but null ones are lost: what can be built goes to
// instantiatedShelterObjects, the rest to keptShelterRecords. Of five records with one null and
// one without a template, three are built and one is kept, so the next save writes four.
void ShelterBootLoader::InstantiateShelterObjects(
    std::vector<std::shared_ptr<Data::ShelterObjectData>> shelterObjects) {
    Engine::Scene::Transform* parent = shelterObjectsContainer.Get();
    if (parent == nullptr) {
        Logger::Warning("ShelterObjectsContainer не назначен", TAG);
        // Nothing can be shown, but nothing is dropped either: the next save writes these back.
        keptShelterRecords = std::move(shelterObjects);
        return;
    }
    // Objects from an earlier restore are removed first; otherwise a second call would show each
    // one twice and save it twice.
    for (const auto& restored : instantiatedShelterObjects) {
        if (auto* object = restored.Get()) {
            Engine::Scene::Object::Destroy(object->gameObject());
        }
    }
    instantiatedShelterObjects.clear();
    keptShelterRecords.clear();
    for (const auto& record : shelterObjects) {
        if (!record) {
            continue;
        }
        Shelter::ShelterObject* created = CreateShelterObject(*record, *parent);
        if (created == nullptr) {
            keptShelterRecords.push_back(record);
            continue;
        }
        instantiatedShelterObjects.emplace_back(created);
        Logger::Debug("Создан объект убежища: " + record->CatalogId(), TAG);
    }
    Logger::Info(Utils::Format("Загружено {0} объектов убежища", instantiatedShelterObjects.size()), TAG);
}

// Builds one object from its record, or returns null when the catalogue or the template is
// missing. The caller relies on null to keep the record rather than drop it.
Shelter::ShelterObject* ShelterBootLoader::CreateShelterObject(const Data::ShelterObjectData& record,
                                                               Engine::Scene::Transform& parent) {
    auto& scenes = Engine::Scene::SceneManager::Instance();
    const Shelter::ShelterCatalog* catalog = shelterCatalog.Get();
    const auto item = catalog != nullptr ? catalog->GetItem(record.CatalogId()) : std::nullopt;
    // The order protects the later tests: item is read only once it is known to hold a value. The
    // template is looked up before Instantiate so that a missing one is an expected case with its
    // own warning.
    if (!item || item->prefab.empty() || !scenes.HasTemplate(item->prefab)) {
        Logger::Warning("Нет шаблона для объекта каталога: " + record.CatalogId(), TAG);
        return nullptr;
    }
    GameObject* object = scenes.Instantiate(item->prefab, &parent);
    if (object == nullptr) {
        Logger::Warning("Нет шаблона для объекта каталога: " + record.CatalogId(), TAG);
        return nullptr;
    }
    // The stored position and rotation replace whatever the template brought along.
    object->transform().SetPosition(record.Position());
    object->transform().SetRotation(record.Rotation());
    auto* shelterObject = object->GetComponent<Shelter::ShelterObject>();
    // The component is added when the template lacks it, because the save collects records through
    // ShelterObject's GetData. Initialize then gives it the record it stands for.
    if (shelterObject == nullptr) {
        shelterObject = &object->AddComponent<Shelter::ShelterObject>();
    }
    shelterObject->Initialize(record);
    return shelterObject;
}

// Gathers the shelter into the progress document and stores it. A living player is required
// because its position is part of what is saved.
Engine::Async::Task<void> ShelterBootLoader::SaveShelterStateAsync() {
    GameObject* player = playerInstance.Get();
    if (!playerProgressService || player == nullptr) {
        Logger::Warning("Невозможно сохранить убежище: нет сервиса или игрока", TAG);
        co_return;
    }
    // Before the restore has applied a stored document (it is still running, or it failed), the
    // scene does not hold the shelter: saving now would replace the stored objects by none.
    if (!isShelterRestored) {
        Logger::Warning("Убежище не восстановлено — сохранение пропущено", TAG);
        co_return;
    }
    const std::shared_ptr<Interfaces::IPlayerProgressService> progressService = playerProgressService;
    std::string failure;
    try {
        std::vector<std::shared_ptr<Data::ShelterObjectData>> records;
        // Objects destroyed since the restore are skipped here and so disappear from the stored
        // shelter. Kept and placed records follow: three living objects, one kept record and one
        // placed record are written as five.
        for (const auto& restored : instantiatedShelterObjects) {
            if (const auto* object = restored.Get()) {
                records.push_back(object->GetData());
            }
        }
        records.insert(records.end(), keptShelterRecords.begin(), keptShelterRecords.end());
        records.insert(records.end(), placedShelterRecords.begin(), placedShelterRecords.end());
        // Counted before the move below, which hands the records over to the document.
        const std::size_t written = records.size();
        const std::shared_ptr<Data::PlayerProgress> progress = progressService->PlayerProgress();
        progress->SetShelterObjects(std::move(records));
        const Engine::Vector3 position = player->transform().Position();
        progress->SetLastShelterPosition(Engine::Vector2(position.x, position.y));
        // The document already holds the new objects and position at this point, so a failed save
        // is only logged and does not undo them.
        const bool saved = co_await progressService->SaveProgressAsync();
        if (saved) {
            Logger::Info(Utils::Format("Убежище сохранено: {0} объектов", written), TAG);
        } else {
            Logger::Error("Не удалось сохранить убежище", TAG);
        }
        co_return;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    Logger::Error("Ошибка сохранения убежища: " + failure, TAG);
}

// Exit work: a program quitting (or killed while in the background) lets the save finish first.
void ShelterBootLoader::OnApplicationPause(bool paused) {
    // Only going into the background saves; the call with false on return does nothing.
    if (paused) {
        Engine::Async::ExitWork::Track(SaveShelterStateAsync(), "ShelterBootLoader save");
    }
}

// The save starts here and not in OnDestroy, which destroys the player: without a living player
// the save is refused.
void ShelterBootLoader::OnApplicationQuit() {
    Engine::Async::ExitWork::Track(SaveShelterStateAsync(), "ShelterBootLoader save");
}

void ShelterBootLoader::OnDestroy() {
    UnsubscribeMatchmaking();
    // The handler holds a pointer to this component, so it must be removed before the component
    // goes. The id returns to 0 even when the placement system is already gone.
    if (auto* placement = shelterObjectPlacement.Get(); placement != nullptr && placementSubscription != 0) {
        placement->OnObjectPlaced.Unsubscribe(placementSubscription);
    }
    placementSubscription = 0;
    // The player was created by SpawnPlayer, so this component also removes it; the reference is
    // empty if it was never spawned or is already destroyed.
    if (auto* player = playerInstance.Get()) {
        Engine::Scene::Object::Destroy(*player);
    }
}

}  // namespace SceneBootLoaders
