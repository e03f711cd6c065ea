/*
 * Keeps track of the raid zones of the loaded scene through references that read as null once
 * their object is destroyed, so the code that reads the lists tests Get() first. Awake claims the
 * runtime's slot and subscribes to scene loads, Start and OnSceneLoaded refill the state, and
 * OnDestroy ends the subscription. Entry zones report the player's coming and going, which moves
 * currentActiveZone and the prompt together.
 */
#include "game/shelter/RaidZoneManager.h"

#include "engine/core/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/shelter/RaidEntryZone.h"
#include "game/shelter/RaidExitZone.h"

#include <algorithm>

namespace Shelter {

using Logging::Logger;

namespace {

constexpr const char* PLAYER_TAG = "Player";

// The runtime's one manager; it reads as empty once that manager has been destroyed.
struct ManagerSlot {
    Engine::Scene::Ref<RaidZoneManager> manager;
};

ManagerSlot& Slot() {
    return Engine::Runtime::Current().Get<ManagerSlot>();
}

// Asks each reference instead of taking the list's size, so zones destroyed since the last
// gathering drop out: five entries with two destroyed count as 3.
template <typename T>
std::size_t CountLive(const std::vector<Engine::Scene::Ref<T>>& zones) {
    return static_cast<std::size_t>(
        std::count_if(zones.begin(), zones.end(), [](const auto& zone) { return zone.Get() != nullptr; }));
}

}  // namespace

RaidZoneManager* RaidZoneManager::Instance() {
    return Slot().manager.Get();
}

void RaidZoneManager::Awake() {
    ManagerSlot& slot = Slot();
    // A duplicate returns before it subscribes, so its sceneLoadedListener stays empty and its
    // OnDestroy has nothing to remove.
    if (RaidZoneManager* live = slot.manager.Get(); live != nullptr && live != this) {
        Destroy(gameObject());
        return;
    }
    slot.manager = this;
    DontDestroyOnLoad(gameObject());
    // The lambda captures this, so the subscription must not outlive the manager; the id kept here
    // is what OnDestroy removes it by.
    sceneLoadedListener = Engine::Scene::SceneManager::Instance().AddSceneLoadedListener(
        [this](Engine::Scene::Scene&) { OnSceneLoaded(); });
}

void RaidZoneManager::Start() {
    currentPlayer = Engine::Scene::GameObject::FindWithTag(PLAYER_TAG);
    if (autoFindZones) {
        GatherZones();
        Logger::Debug(
            Utils::Format("Обнаружено зон: {0} выходных, {1} входных", ExitZoneCount(), EntryZoneCount()),
            TAG);
    }
    HideRaidUI();
    Logger::Debug(Utils::Format("RaidZoneManager инициализирован: {0} выходных зон, {1} входных зон",
                                ExitZoneCount(), EntryZoneCount()),
                  TAG);
}

void RaidZoneManager::OnDestroy() {
    if (sceneLoadedListener) {
        Engine::Scene::SceneManager::Instance().RemoveSceneLoadedListener(*sceneLoadedListener);
        sceneLoadedListener.reset();
    }
}

void RaidZoneManager::OnSceneLoaded() {
    // What the manager knew belonged to the scene that has gone.
    currentActiveZone.Reset();
    HideRaidUI();
    currentPlayer = Engine::Scene::GameObject::FindWithTag(PLAYER_TAG);
    exitZones.clear();
    entryZones.clear();
    // The lists were emptied above whatever the setting, so with autoFindZones off they stay empty
    // after a load until GatherZones is called.
    if (autoFindZones) {
        GatherZones();
    }
}

void RaidZoneManager::GatherZones() {
    exitZones.clear();
    for (RaidExitZone* zone : FindObjectsOfType<RaidExitZone>()) {
        exitZones.emplace_back(zone);
    }
    entryZones.clear();
    for (RaidEntryZone* zone : FindObjectsOfType<RaidEntryZone>()) {
        entryZones.emplace_back(zone);
    }
}

std::size_t RaidZoneManager::ExitZoneCount() const {
    return CountLive(exitZones);
}

std::size_t RaidZoneManager::EntryZoneCount() const {
    return CountLive(entryZones);
}

void RaidZoneManager::OnPlayerEnterRaidZone(RaidEntryZone* zone, Engine::Scene::GameObject*) {
    if (zone == nullptr) {
        return;
    }
    // Recorded before the prompt is tried, so CurrentActiveZone is right even when no raidPromptUI
    // is set.
    currentActiveZone = zone;
    ShowRaidUI(zone);
    Logger::Debug("Игрок может войти в зону: " + zone->RaidName(), TAG);
}

void RaidZoneManager::ShowRaidUI(RaidEntryZone* zone) {
    auto* prompt = raidPromptUI.Get();
    if (zone == nullptr || prompt == nullptr) {
        return;
    }
    prompt->SetActive(true);
    isUIVisible = true;
    Logger::Debug("Показан UI для рейда: " + zone->RaidName(), TAG);
}

void RaidZoneManager::OnPlayerExitRaidZone(RaidEntryZone* zone, Engine::Scene::GameObject*) {
    // Only the zone entered last may end the prompt. Entering A, then B, then leaving A changes
    // nothing, because B is the active one; leaving B clears the zone and the prompt.
    if (zone != nullptr && currentActiveZone == zone) {
        currentActiveZone.Reset();
        HideRaidUI();
    }
}

void RaidZoneManager::HideRaidUI() {
    if (auto* prompt = raidPromptUI.Get()) {
        prompt->SetActive(false);
    }
    // Cleared outside the test, so the flag drops even when the prompt object is gone, as it may
    // be after a scene load.
    isUIVisible = false;
}

std::vector<Engine::Scene::Ref<RaidEntryZone>> RaidZoneManager::GetAvailableRaidZones() const {
    std::vector<Engine::Scene::Ref<RaidEntryZone>> zones;
    std::copy_if(entryZones.begin(), entryZones.end(), std::back_inserter(zones),
                 [](const auto& zone) { return zone.Get() != nullptr; });
    return zones;
}

RaidEntryZone* RaidZoneManager::GetZoneByLocationSlug(const std::string& locationSlug) const {
    for (const auto& ref : entryZones) {
        if (RaidEntryZone* zone = ref.Get(); zone != nullptr && zone->LocationSlug() == locationSlug) {
            return zone;
        }
    }
    return nullptr;
}

void RaidZoneManager::SetAllZonesActive(bool active) {
    // Switches entry zones only; exit zones keep their state. The list itself is not changed, so a
    // later call reaches the same zones.
    for (const auto& ref : entryZones) {
        if (RaidEntryZone* zone = ref.Get()) {
            zone->SetActive(active);
        }
    }
}

RaidExitZone* RaidZoneManager::GetExitZoneByLocationSlug(const std::string& locationSlug) const {
    for (const auto& ref : exitZones) {
        if (RaidExitZone* zone = ref.Get(); zone != nullptr && zone->LocationSlug() == locationSlug) {
            return zone;
        }
    }
    return nullptr;
}

}  // namespace Shelter
