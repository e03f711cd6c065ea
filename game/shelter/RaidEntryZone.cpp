/*
 * Turns trigger contacts of the player into requests to enter a raid location and dismissals of
 * them, with sound and effect while the player is inside. Start prepares the presentation, then
 * each enter or exit callback switches it and reports through the event bus. Without a bus the
 * callbacks call a RaidZoneManager found in the scene, if there is one. The active flag gates both
 * callbacks.
 */
#include "game/shelter/RaidEntryZone.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/RaidEntryDismissedEvent.h"
#include "game/core/Events/RaidEntryRequestedEvent.h"
#include "game/core/Logging/Logger.h"
#include "game/shelter/RaidZoneManager.h"

namespace Shelter {

using Logging::Logger;

void RaidEntryZone::Inject(Engine::Di::Container& container) {
    eventBus = container.TryResolve<Services::IEventBus>();
}

// For example, a slug with no name and an empty difficulty changes only the location: a fresh zone
// keeps "Поле" and "easy".
void RaidEntryZone::Configure(std::optional<std::string> slug, std::optional<std::string> name,
                              std::optional<std::string> difficultyCode) {
    locationSlug = slug ? std::move(*slug) : std::string();
    if (name && !name->empty()) {
        raidName = std::move(*name);
    }
    if (difficultyCode && !difficultyCode->empty()) {
        difficulty = std::move(*difficultyCode);
    }
}

// Accepts any object; the trigger callbacks do their own tag check and do not ask here.
bool RaidEntryZone::CanPlayerEnter(const Engine::Scene::GameObject&) const {
    return true;
}

void RaidEntryZone::SetActive(bool active) {
    isActive = active;
    // Only the presentation ends here. No dismissal is published, and a player who walks out
    // afterwards causes none either, because the exit callback returns early.
    if (!active) {
        StopPresentation();
    }
}

// Clip, volume and light colour are read once here, so later changes to those settings have no
// effect on the zone.
void RaidEntryZone::Start() {
    if (zoneAmbientSound) {
        auto& source = gameObject().AddComponent<Engine::AudioScene::AudioSource>();
        // The source must stay silent until the player enters; PlayPresentation starts it.
        source.SetPlayOnAwake(false);
        source.SetClip(zoneAmbientSound);
        source.SetVolume(audioVolume);
        source.SetLoop(true);
        audioSource = &source;
    }
    if (auto* light = zoneLight.Get()) {
        light->SetColor(zoneColor);
    }
    Logger::Debug("RaidEntryZone инициализирован: " + raidName + " (" + difficulty + ")", TAG);
}

void RaidEntryZone::OnTriggerEnter2D(Engine::Scene::GameObject& other) {
    if (!isActive || !other.CompareTag(PLAYER_TAG)) {
        return;
    }
    Logger::Debug("Игрок вошел в зону рейда: " + raidName + " (" + locationSlug + ")", TAG);
    PlayPresentation();
    // The bus takes precedence: once the event is published the manager is not called, so one
    // entry is reported once.
    if (eventBus) {
        eventBus->Publish(Events::RaidEntryRequestedEvent{locationSlug, raidName, difficulty});
        return;
    }
    Logger::Warning("eventBus не инжектирован в RaidEntryZone, fallback на RaidZoneManager", TAG);
    if (auto* manager = Engine::Scene::Object::FindObjectOfType<RaidZoneManager>()) {
        manager->OnPlayerEnterRaidZone(this, &other);
    }
}

void RaidEntryZone::OnTriggerExit2D(Engine::Scene::GameObject& other) {
    if (!isActive || !other.CompareTag(PLAYER_TAG)) {
        return;
    }
    Logger::Debug("Игрок вышел из зоны рейда: " + raidName + " (" + locationSlug + ")", TAG);
    StopPresentation();
    if (eventBus) {
        eventBus->Publish(Events::RaidEntryDismissedEvent{locationSlug});
    } else if (auto* manager = Engine::Scene::Object::FindObjectOfType<RaidZoneManager>()) {
        manager->OnPlayerExitRaidZone(this, &other);
    }
}

void RaidEntryZone::PlayPresentation() {
    // Something already playing is left alone, so a repeated enter does not restart the loop or
    // the effect.
    if (auto* source = audioSource.Get(); source != nullptr && !source->IsPlaying()) {
        source->Play();
    }
    if (auto* effect = zoneEffect.Get(); effect != nullptr && !effect->IsPlaying()) {
        effect->Play();
    }
}

void RaidEntryZone::StopPresentation() {
    if (auto* source = audioSource.Get(); source != nullptr && source->IsPlaying()) {
        source->Stop();
    }
    if (auto* effect = zoneEffect.Get(); effect != nullptr && effect->IsPlaying()) {
        effect->Stop();
    }
}

}  // namespace Shelter
