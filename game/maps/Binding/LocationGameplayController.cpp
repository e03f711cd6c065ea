/*
 * Connects a loaded map to the running scene and carries a raid entry from request to launch. A
 * map-loaded event leads to a pass over the map root that binds the camera limits, raid zones and
 * crates and builds wall colliders from the collision tiles. A raid request event fills the modal
 * with one card, and confirming it starts the coroutine that awaits the launcher. The
 * isProcessingRaid flag links these steps, blocking new cards and repeated confirmations while a
 * start is under way. Inject has to run before Start, because the event subscriptions need the
 * bus.
 */
#include "game/maps/Binding/LocationGameplayController.h"

#include "engine/core/Text.h"
#include "engine/di/Container.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/CompositeCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/camera/CameraConfiner2D.h"
#include "game/camera/FollowCamera.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Events/RaidEntryDismissedEvent.h"
#include "game/core/Events/RaidEntryRequestedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/maps/Binding/LootCrateTrigger.h"
#include "game/maps/Maps/MapObjectFinder.h"
#include "game/scenes/interfaces/IRaidLauncher.h"
#include "game/screens/interfaces/IContainerView.h"
#include "game/screens/interfaces/IRaidModal.h"
#include "game/shelter/RaidEntryZone.h"
#include "game/shelter/RaidZonePresentation.h"

#include <exception>
#include <optional>

namespace Maps {

namespace {

using Engine::Scene::GameObject;
using Logging::Logger;
using Services::EventHandler;

constexpr const char* CAMERA_BOUNDS = "camera_bounds";
constexpr const char* RAID_ENTRY_PREFIX = "raid_entry_";
constexpr const char* LOOT_CRATE_PREFIX = "loot_crate_";
constexpr const char* LOCKED_CRATE_PREFIX = "locked_crate_";
constexpr const char* COLLISION_LAYER = "collision";
constexpr const char* WALLS_LAYER = "Walls";
// Shown on the raid card for details that the request event does not carry.
constexpr const char* NO_VALUE = "—";

// The object's name after the first "raid_entry_" (any letter case); empty when it ends there.
std::string SlugFromName(const std::string& name) {
    // The search runs on a lowered copy but the slug is cut from the original, so its letter case
    // survives: "Raid_Entry_Forest" gives "Forest". The offset fits both strings as long as
    // lowering keeps the length. A name without the prefix is returned whole.
    const std::string lowered = Engine::Text::ToLower(name);
    const std::size_t at = lowered.find(RAID_ENTRY_PREFIX);
    if (at == std::string::npos) {
        return name;
    }
    return name.substr(at + std::char_traits<char>::length(RAID_ENTRY_PREFIX));
}

// Keeps a property that is absent apart from one that is present with an empty value.
std::optional<std::string> PropertyOf(GameObject* object, const char* name) {
    if (!MapObjectFinder::HasProperty(object, name)) {
        return std::nullopt;
    }
    return MapObjectFinder::GetStringProperty(object, name);
}

}  // namespace

// Services may be missing: Start checks the bus, and the launcher is checked when a raid is
// confirmed. Of the container only the address is kept, so it must outlive every later map load,
// when raid zones are injected from it.
void LocationGameplayController::Inject(Engine::Di::Container& sceneContainer) {
    eventBus = sceneContainer.TryResolve<Services::IEventBus>();
    raidLauncher = sceneContainer.TryResolve<Interfaces::IRaidLauncher>();
    container = &sceneContainer;
}

// Matches the lower-case keys exactly; any other value, an empty one included, is returned
// unchanged and appears on the card as it came.
std::string LocationGameplayController::DifficultyLabel(const std::string& difficulty) {
    if (difficulty == "easy") {
        return "Легко";
    }
    if (difficulty == "medium") {
        return "Средне";
    }
    if (difficulty == "hard") {
        return "Сложно";
    }
    return difficulty;
}

void LocationGameplayController::Awake() {
    // References that are already set are kept; the scene is searched just for those still empty.
    if (!followCamera) {
        followCamera = Engine::Scene::Object::FindObjectOfType<Ui::Control::FollowCamera>(true);
    }
    if (!raidModalController) {
        raidModalController = Engine::Scene::Object::FindObjectOfType<Ui::Raid::IRaidModal>(true);
    }
    if (!containerView) {
        containerView = Engine::Scene::Object::FindObjectOfType<Ui::Raid::IContainerView>(true);
    }
    if (auto* modal = raidModalController.Get()) {
        modal->Deactivate();
        // The callback captures this, so the returned handler is stored for OnDestroy to remove it
        // before the controller goes away.
        modalHandler = modal->SubscribeRaidStarted([this](const std::string& slug) {
            // A repeated confirmation ends at once; the start under way stays the one kept.
            Engine::Async::Task<void> start = OnRaidStartFromModal(slug);
            Engine::Async::Forget(start, "LocationGameplayController raid start");
            // An unfinished start is stored. One that has already finished is stored only if no
            // other is pending, so a rejected second confirmation cannot replace the task of the
            // first.
            if (!start.IsCompleted() || !raidStart.IsValid() || raidStart.IsCompleted()) {
                raidStart = start;
            }
        });
    }
}

void LocationGameplayController::Start() {
    if (!eventBus) {
        Logger::Warning("EventBus не инжектирован — переходы между локациями не работают", TAG);
        return;
    }
    Subscribe(true);
}

void LocationGameplayController::OnDestroy() {
    // The flag is set once Start has subscribed, so a controller that never had a bus does not
    // reach for it here.
    if (subscribed) {
        Subscribe(false);
    }
    if (auto* modal = raidModalController.Get()) {
        modal->UnsubscribeRaidStarted(modalHandler);
    }
}

// Requires a non-null eventBus. The handlers are built anew on each call from the same object and
// methods, so an event added here needs a line in both branches, or it stays subscribed after the
// controller is destroyed.
void LocationGameplayController::Subscribe(bool subscribe) {
    const auto loaded =
        EventHandler<Events::MapLoadedEvent>::Of(this, &LocationGameplayController::OnMapLoaded);
    const auto requested = EventHandler<Events::RaidEntryRequestedEvent>::Of(
        this, &LocationGameplayController::OnRaidEntryRequested);
    const auto dismissed = EventHandler<Events::RaidEntryDismissedEvent>::Of(
        this, &LocationGameplayController::OnRaidEntryDismissed);
    if (subscribe) {
        eventBus->Subscribe(loaded);
        eventBus->Subscribe(requested);
        eventBus->Subscribe(dismissed);
    } else {
        eventBus->Unsubscribe(loaded);
        eventBus->Unsubscribe(requested);
        eventBus->Unsubscribe(dismissed);
    }
    subscribed = subscribe;
}

void LocationGameplayController::OnMapLoaded(const Events::MapLoadedEvent& evt) {
    GameObject* root = evt.MapRoot.Get();
    // The event holds a reference to the map root that can be empty; then nothing is bound.
    if (root == nullptr) {
        return;
    }
    Logger::Info(
        "Map loaded: slug=" + evt.LocationSlug + ", type=" + evt.LocationType + ". Привязываю объекты карты.",
        TAG);
    ResolveMapObjects(*root);
}

// Expects one run per map root: components found on the map objects are reused, but the wall boxes
// are added afresh on each run.
void LocationGameplayController::ResolveMapObjects(GameObject& mapRoot) {
    BindCameraBounds(mapRoot);
    BindRaidEntries(mapRoot);
    BindLootCrates(mapRoot);
    BuildCollisionColliders(mapRoot);
}

void LocationGameplayController::BindCameraBounds(GameObject& mapRoot) {
    GameObject* bounds = MapObjectFinder::FindByName(&mapRoot, CAMERA_BOUNDS);
    Ui::Control::FollowCamera* camera = followCamera.Get();
    // If the bounds object, the camera or the collider is missing, the method leaves early and a
    // confiner from an earlier map keeps its previous shape.
    if (bounds == nullptr || camera == nullptr) {
        return;
    }
    auto* shape = bounds->GetComponent<Engine::Physics::Collider2D>();
    if (shape == nullptr) {
        return;
    }
    GameObject& cameraObject = camera->gameObject();
    auto* confiner = cameraObject.GetComponent<Ui::Control::CameraConfiner2D>();
    // The confiner sits on the camera object and not on the map, so a later map finds it again and
    // just replaces the shape.
    if (confiner == nullptr) {
        confiner = &cameraObject.AddComponent<Ui::Control::CameraConfiner2D>();
    }
    confiner->SetBoundingShape(shape);
    // As a trigger the outline still has its shape for the confiner but does not physically block
    // bodies inside it.
    shape->SetIsTrigger(true);
    Logger::Info(
        "Границы камеры '" + bounds->Name() + "' привязаны к конфайнеру камеры '" + cameraObject.Name() + "'",
        TAG);
}

void LocationGameplayController::BindRaidEntries(GameObject& mapRoot) {
    const std::vector<GameObject*> entries =
        MapObjectFinder::FindAllByPrefix(&mapRoot, RAID_ENTRY_PREFIX).ToVector();
    for (GameObject* entry : entries) {
        if (auto* shape = entry->GetComponent<Engine::Physics::Collider2D>()) {
            shape->SetIsTrigger(true);
        }
        std::string slug = MapObjectFinder::GetStringProperty(entry, "target_location_slug");
        // The map property wins; the object name is the fallback, so "raid_entry_forest" without
        // the property leads to "forest".
        if (slug.empty()) {
            slug = SlugFromName(entry->Name());
        }
        auto* zone = entry->GetComponent<Shelter::RaidEntryZone>();
        if (zone == nullptr) {
            zone = &entry->AddComponent<Shelter::RaidEntryZone>();
        }
        // Configuration comes before Dress, so that the presentation is given a zone whose slug,
        // name and difficulty are already set.
        zone->Configure(slug, PropertyOf(entry, "raid_name"), PropertyOf(entry, "difficulty"));
        Shelter::RaidZonePresentation::Dress(*zone);
        if (container != nullptr) {
            // A zone added just now has not been given its services by this controller yet.
            // Injection comes last and covers every component on the entry object, including any
            // that Dress has put there.
            for (Engine::Scene::Component* component : entry->GetComponents<Engine::Scene::Component>()) {
                component->Inject(*container);
            }
        }
        Logger::Info("Зона перехода '" + entry->Name() + "' → '" + slug + "'", TAG);
    }
}

void LocationGameplayController::BindLootCrates(GameObject& mapRoot) {
    // Both kinds of crate are wired alike; whether a crate is locked makes no difference at this
    // point.
    for (const char* prefix : {LOOT_CRATE_PREFIX, LOCKED_CRATE_PREFIX}) {
        for (GameObject* crate : MapObjectFinder::FindAllByPrefix(&mapRoot, prefix).ToVector()) {
            if (auto* shape = crate->GetComponent<Engine::Physics::Collider2D>()) {
                shape->SetIsTrigger(true);
            }
            auto* trigger = crate->GetComponent<LootCrateTrigger>();
            if (trigger == nullptr) {
                trigger = &crate->AddComponent<LootCrateTrigger>();
            }
            // Hands over the view found in Awake, which may be empty if the scene has none.
            trigger->containerView = containerView;
            Logger::Debug("Контейнер '" + crate->Name() + "' привязан", TAG);
        }
    }
}

// Returns the number of tiles turned into walls over all matching layers; 0 means the map has no
// obstacles from tiles.
int LocationGameplayController::BuildCollisionColliders(GameObject& mapRoot) {
    int layer = Engine::Physics::Physics2D::NameToLayer(WALLS_LAYER);
    // A negative index means that the layer name is unknown; the walls then go to layer 0.
    if (layer < 0) {
        layer = 0;
    }
    int total = 0;
    for (auto* tilemap : mapRoot.GetComponentsInChildren<Engine::Render::Tilemap>(true)) {
        GameObject& object = tilemap->gameObject();
        // Letter case is ignored, so a layer named "Collision" matches too. Several matching
        // layers are each processed.
        if (!MapObjectFinder::EqualsIgnoreCase(object.Name(), COLLISION_LAYER)) {
            continue;
        }
        object.SetLayer(layer);
        if (auto* renderer = object.GetComponent<Engine::Render::TilemapRenderer>()) {
            // The tiles of this layer mark obstacles, so they are hidden while their colliders
            // remain.
            renderer->SetEnabled(false);
        }
        auto* composite = object.GetComponent<Engine::Physics::CompositeCollider2D>();
        if (composite == nullptr) {
            composite = &object.AddComponent<Engine::Physics::CompositeCollider2D>();
        }
        auto* body = object.GetComponent<Engine::Physics::Rigidbody2D>();
        if (body == nullptr) {
            body = &object.AddComponent<Engine::Physics::Rigidbody2D>();
        }
        // Walls never move, and a static body keeps forces and collisions from shifting them.
        body->SetBodyType(Engine::Physics::RigidbodyType2D::Static);

        const Engine::Vector3 cell = tilemap->CellSize();
        const Engine::Render::BoundsInt bounds = tilemap->CellBounds();
        int count = 0;
        // The upper bounds are exclusive, and only tiles at depth 0 are considered.
        for (int x = bounds.xMin(); x < bounds.xMax(); ++x) {
            for (int y = bounds.yMin(); y < bounds.yMax(); ++y) {
                if (!tilemap->HasTile({x, y, 0})) {
                    continue;
                }
                auto& box = object.AddComponent<Engine::Physics::BoxCollider2D>();
                box.SetUsedByComposite(true);
                // A cell index names the lower corner, so half a cell is added to reach the
                // centre: with 0.5 by 0.5 cells, cell (3, -1) has its centre at (1.75, -0.25).
                box.SetOffset(
                    {(static_cast<float>(x) + 0.5f) * cell.x, (static_cast<float>(y) + 0.5f) * cell.y});
                box.SetSize({cell.x, cell.y});
                ++count;
            }
        }
        if (count == 0) {
            Logger::Info("Collision-слой '" + object.Name() + "' пуст — препятствий нет", TAG);
            continue;
        }
        // Called after the loop, so that the merged outline is built once from the full set of
        // boxes.
        composite->GenerateGeometry();
        total += count;
        Logger::Info(Utils::Format("Collision: {0} ячеек слоя '{1}' стали стенами на слое '{2}'", count,
                                   object.Name(), Engine::Physics::Physics2D::LayerToName(layer)),
                     TAG);
    }
    return total;
}

void LocationGameplayController::OnRaidEntryRequested(const Events::RaidEntryRequestedEvent& evt) {
    Ui::Raid::IRaidModal* modal = raidModalController.Get();
    if (modal == nullptr) {
        Logger::Warning("RaidModalController не найден — не можем показать подтверждение перехода", TAG);
        return;
    }
    // While a start is under way, the modal is left as it is and the request is dropped.
    if (isProcessingRaid) {
        return;
    }
    Ui::Raid::RaidMapInfo card;
    card.slug = evt.LocationSlug;
    // An unnamed raid shows its slug as the title, so the card is not left blank.
    card.name = evt.RaidName.empty() ? evt.LocationSlug : evt.RaidName;
    card.difficulty = evt.Difficulty;
    card.difficultyLabel = DifficultyLabel(evt.Difficulty);
    card.players = NO_VALUE;
    card.time = NO_VALUE;
    card.rewards = NO_VALUE;
    modal->Show();
    modal->SetMaps({card});
}

// Hides the modal only. isProcessingRaid is not touched, so a start already confirmed goes on.
void LocationGameplayController::OnRaidEntryDismissed(const Events::RaidEntryDismissedEvent&) {
    Ui::Raid::IRaidModal* modal = raidModalController.Get();
    if (modal != nullptr && modal->IsShown()) {
        modal->Deactivate();
    }
}

// The slug is taken by value because the coroutine outlives the callback that passed it; a
// reference could dangle after the first suspension.
Engine::Async::Task<void> LocationGameplayController::OnRaidStartFromModal(std::string locationSlug) {
    if (isProcessingRaid) {
        Logger::Debug("Переход уже идёт, игнорируем повтор '" + locationSlug + "'", TAG);
        co_return;
    }
    // Set before the launcher is awaited, so that a second confirmation arriving during the wait
    // meets the check above.
    isProcessingRaid = true;
    Logger::Info("Запрос перехода в локацию: " + locationSlug, TAG);
    if (!raidLauncher) {
        Logger::Error("RaidLauncher не инжектирован", TAG);
        isProcessingRaid = false;
        co_return;
    }
    // A local shared pointer keeps the launcher alive across the wait, even if the member is reset
    // meanwhile.
    const std::shared_ptr<Interfaces::IRaidLauncher> launcher = raidLauncher;
    auto onStatus = [](const std::string& status) { Logger::Debug("RaidLauncher status: " + status, TAG); };
    bool launched = false;
    bool threw = false;
    std::string failure;
    try {
        launched = co_await launcher->LaunchRaidAsync(locationSlug, onStatus);
    } catch (const std::exception& error) {
        threw = true;
        failure = error.what();
    } catch (...) {
        // An exception not derived from std::exception has no text to read, so failure stays empty
        // in the log line.
        threw = true;
    }
    // A failed start, whether reported or thrown, must leave raid entry usable for the rest of the
    // scene.
    if (threw) {
        Logger::Error("RaidLauncher завершился ошибкой для '" + locationSlug + "': " + failure, TAG);
        isProcessingRaid = false;
        co_return;
    }
    // Only failure clears the flag. After a successful launch it stays set, so further requests
    // and confirmations in this scene are ignored.
    if (!launched) {
        Logger::Warning("RaidLauncher вернул false для '" + locationSlug + "'", TAG);
        isProcessingRaid = false;
    }
}

}  // namespace Maps
