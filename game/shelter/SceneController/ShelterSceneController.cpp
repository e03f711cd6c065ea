/*
 * Connects the shelter's systems at the start, then answers keys each frame and reports on those
 * systems when asked. InitializeShelter fills the references that are still empty and marks the
 * controller ready even if some were not found, so later code tests each reference before using
 * it. GetShelterStatus builds the one text that both the log and the debug overlay show, and the
 * overlay's buttons call the same public methods that other code can call.
 */
#include "game/shelter/SceneController/ShelterSceneController.h"

#include "engine/async/Task.h"
#include "engine/debugui/DebugGui.h"
#include "engine/input/Keyboard.h"
#include "engine/scene/Object.h"
#include "engine/time/Time.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/shelter/RaidEntryZone.h"
#include "game/shelter/RaidZoneManager.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterObjectPlacement.h"
#include "game/shelter/ShelterPlacementUIController.h"

namespace Shelter {

namespace {

using Logging::Logger;

// With no keyboard attached the key counts as not pressed. A held key is reported only in the
// frame it goes down, so holding it toggles once.
bool KeyPressed(Engine::Input::Key key) {
    const auto* keyboard = Engine::Input::Keyboard::Current();
    return keyboard != nullptr && keyboard->WasPressedThisFrame(key);
}

// A reference set beforehand wins over the search; if the search finds nothing, the reference
// stays empty.
template <typename T>
void FindWhenMissing(Engine::Scene::Ref<T>& reference) {
    if (!reference) {
        reference = Engine::Scene::Object::FindObjectOfType<T>(true);
    }
}

}  // namespace

void ShelterSceneController::Start() {
    InitializeShelter();
    Logger::Info("ShelterSceneController инициализирован", TAG);
}

void ShelterSceneController::InitializeShelter() {
    FindWhenMissing(shelterBootLoader);
    FindWhenMissing(shelterCatalog);
    FindWhenMissing(shelterObjectPlacement);
    FindWhenMissing(placementUIController);
    if (!shelterBootLoader) {
        Logger::Warning("ShelterBootLoader не найден", TAG);
    }
    if (!shelterCatalog) {
        Logger::Warning("ShelterCatalog не найден", TAG);
    }
    if (!shelterObjectPlacement) {
        Logger::Warning("ShelterObjectPlacement не найден", TAG);
    }
    // Taken from the runtime's slot, which the manager claims in its Awake, so this has to run
    // after that. A search by type could hit a duplicate that is about to be destroyed.
    if (!raidZoneManager) {
        raidZoneManager = RaidZoneManager::Instance();
    }
    if (!raidZoneManager) {
        Logger::Warning("RaidZoneManager не найден", TAG);
    }
    // Set even after warnings: the controller works with the systems it has, and the status text
    // names those it lacks.
    isInitialized = true;
    Logger::Debug("Все системы убежища инициализированы", TAG);
}

void ShelterSceneController::Update() {
    if (!isInitialized) {
        return;
    }
    if (KeyPressed(togglePlacementUI)) {
        TogglePlacementUI();
    }
    // Polled as the scene's key map asks; the inventory itself answers to the boot.
    static_cast<void>(KeyPressed(toggleInventoryUI));
    // Both the periodic log entry and the overlay lie behind this flag; the keys above work
    // without it.
    if (!showDebugInfo) {
        return;
    }
    // True at frames 300, 600, 900 and so on, which at 60 frames per second is one entry every
    // five seconds.
    if (Engine::Time::Time::FrameCount() % STATUS_LOG_INTERVAL_FRAMES == 0) {
        Logger::Debug(GetShelterStatus(), TAG);
    }
    DrawDebugOverlay();
}

void ShelterSceneController::DrawDebugOverlay() {
    using Engine::DebugUi::DebugGui;
    // Each BeginArea needs its EndArea, so do not return between the two. A button reports its
    // click from the call that draws it, so the actions run in the middle of the drawing.
    DebugGui::BeginArea(DEBUG_AREA_X, DEBUG_AREA_Y, DEBUG_AREA_WIDTH, DEBUG_AREA_HEIGHT);
    DebugGui::Label("=== Shelter Debug ===");
    DebugGui::TextArea(GetShelterStatus());
    if (DebugGui::Button("Show Raid Zones")) {
        ShowAvailableRaidZones();
    }
    if (DebugGui::Button("Force Save Shelter")) {
        ForceSaveShelter();
    }
    DebugGui::EndArea();
}

void ShelterSceneController::TogglePlacementUI() {
    ShelterPlacementUIController* panel = placementUIController.Get();
    if (panel == nullptr) {
        return;
    }
    // A shown panel hides with the same key that showed it, placement or not.
    if (panel->IsPlacementActive() || panel->IsShown()) {
        // Also reached when a placement is active but the panel is not shown; testing IsShown
        // alone would open the panel then instead of hiding it.
        panel->HideUI();
        Logger::Debug("UI размещения скрыт", TAG);
    } else {
        panel->ShowPlacementUI();
        Logger::Debug("UI размещения показан", TAG);
    }
}

std::string ShelterSceneController::GetShelterStatus() const {
    if (!isInitialized) {
        return "Убежище не инициализировано";
    }
    std::string status = "=== Статус убежища ===\n";
    // The boot is only tested for presence; the four systems below add a count or a state to their
    // line.
    status += shelterBootLoader ? "ShelterBootLoader: Активен\n" : "ShelterBootLoader: Не найден\n";
    if (const ShelterCatalog* catalog = shelterCatalog.Get()) {
        status += Utils::Format("ShelterCatalog: {0} объектов\n", catalog->GetAllItems().size());
    } else {
        status += "ShelterCatalog: Не найден\n";
    }
    if (const ShelterObjectPlacement* placement = shelterObjectPlacement.Get()) {
        status += std::string("ShelterObjectPlacement: ") +
                  (placement->IsPlacing() ? "Размещение" : "Ожидание") + "\n";
    } else {
        status += "ShelterObjectPlacement: Не найден\n";
    }
    if (const RaidZoneManager* zones = raidZoneManager.Get()) {
        // Counts live entry zones only: with three gathered and one destroyed since, the line says
        // 2.
        status +=
            Utils::Format("RaidZoneManager: {0} доступных зон\n", zones->GetAvailableRaidZones().size());
    } else {
        status += "RaidZoneManager: Не найден\n";
    }
    if (const ShelterPlacementUIController* panel = placementUIController.Get()) {
        status += std::string("PlacementUI: ") + (panel->IsPlacementActive() ? "Активен" : "Скрыт") + "\n";
    } else {
        status += "PlacementUI: Не найден\n";
    }
    return status;
}

void ShelterSceneController::ShowAvailableRaidZones() {
    const RaidZoneManager* zones = raidZoneManager.Get();
    if (zones == nullptr) {
        Logger::Warning("RaidZoneManager не найден", TAG);
        return;
    }
    // A list of its own, holding references and not pointers, so each is tested again before its
    // zone is read.
    const auto available = zones->GetAvailableRaidZones();
    Logger::Info(Utils::Format("Доступно зон рейдов: {0}", available.size()), TAG);
    for (const auto& reference : available) {
        if (const RaidEntryZone* zone = reference.Get()) {
            Logger::Info("- " + zone->RaidName() + " (" + zone->Difficulty() + "): " + zone->LocationSlug(),
                         TAG);
        }
    }
}

void ShelterSceneController::ForceSaveShelter() {
    SceneBootLoaders::ShelterBootLoader* boot = shelterBootLoader.Get();
    if (boot == nullptr) {
        Logger::Warning("Невозможно сохранить убежище: ShelterBootLoader не найден", TAG);
        return;
    }
    Logger::Info("Принудительное сохранение убежища...", TAG);
    // The save is started but not awaited, so a return from this method does not mean that the
    // state has been written.
    Engine::Async::Forget(boot->SaveShelterStateAsync(), "ShelterSceneController save");
}

void ShelterSceneController::OnPlayerReturnedFromRaid() {
    Logger::Info("Игрок вернулся с рейда", TAG);
    if (ShelterPlacementUIController* panel = placementUIController.Get()) {
        panel->HideUI();
    }
    // Covers a return reported before Start has run. Start will then call InitializeShelter again,
    // which searches only for references that are still empty and repeats the log lines.
    if (!isInitialized) {
        InitializeShelter();
    }
}

}  // namespace Shelter
