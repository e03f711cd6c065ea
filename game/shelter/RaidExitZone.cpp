/*
 * Watches the player's distance each frame and starts a raid entry by key press or by a long
 * enough stay. Update finds the player, checks whether a running attempt has failed, detects
 * crossings of the zone's edge, handles the triggers and finally places the prompt. The processing
 * flag blocks further starts until the raid entry reports idle again.
 */
#include "game/shelter/RaidExitZone.h"

#include "engine/input/Keyboard.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/core/Logging/Logger.h"
#include "game/shelter/IShelterRaidEntry.h"

#include <algorithm>

namespace Shelter {

using Logging::Logger;

// Leaves autoEnterNeedsExit as it is; after a failed attempt Update sets it separately, so that
// the stay cannot restart the raid at once.
void RaidExitZone::ResetProcessingState() {
    isProcessingRaid = false;
    autoEnterTimer = 0.0f;
}

void RaidExitZone::Start() {
    shelterBootLoader = Engine::Scene::Object::FindObjectOfType<IShelterRaidEntry>();
    SetPromptVisible(false);
    Logger::Debug("RaidExitZone инициализирован: " + zoneName + " -> " + locationSlug, TAG);
}

void RaidExitZone::Update() {
    Engine::Scene::GameObject* target = player.Get();
    // The player may appear after the zone or be replaced, so the search repeats until one is
    // found; distance checks begin on the following frame.
    if (target == nullptr) {
        player = Engine::Scene::GameObject::FindWithTag(PLAYER_TAG);
        return;
    }
    // An attempt that went back to idle without leaving the scene has failed: the zone may try again.
    if (isProcessingRaid) {
        if (const IShelterRaidEntry* entry = shelterBootLoader.Get();
            entry != nullptr && !entry->IsProcessingRaid()) {
            ResetProcessingState();
            autoEnterNeedsExit = true;
        }
    }

    const float distance = Engine::Vector3::Distance(transform().Position(), target->transform().Position());
    const bool inside = distance <= interactionDistance;
    // Acts only on a change of side, so the prompt is switched once per crossing, not every frame.
    // Exactly interactionDistance away still counts as inside.
    if (inside && !playerInZone) {
        Logger::Debug("Игрок вошел в зону: " + zoneName, TAG);
        SetPromptVisible(true);
    } else if (!inside && playerInZone) {
        Logger::Debug("Игрок вышел из зоны: " + zoneName, TAG);
        SetPromptVisible(false);
        autoEnterTimer = 0.0f;
        autoEnterNeedsExit = false;
    }
    playerInZone = inside;

    if (inside && !isProcessingRaid) {
        const auto* keyboard = Engine::Input::Keyboard::Current();
        if (keyboard != nullptr && keyboard->WasPressedThisFrame(interactKey)) {
            StartRaidEntry();
        }
        if (autoEnterOnZone && !autoEnterNeedsExit) {
            // The entering frame counts too: with a 0.5 s delay and 0.25 s frames, the raid starts
            // on the second frame inside.
            autoEnterTimer += Engine::Time::Time::DeltaTime();
            if (autoEnterTimer >= autoEnterDelay) {
                StartRaidEntry();
            }
        } else {
            autoEnterTimer = 0.0f;
        }
    }
    // Runs after the visibility change, so a prompt shown in this frame is already above the
    // player.
    PlacePrompt(distance);
}

void RaidExitZone::StartRaidEntry() {
    // The key and the timer can both fire in one frame; this lets only the first through.
    if (isProcessingRaid) {
        return;
    }
    // Set before the call, so Update polls the raid entry from the next frame on and takes an idle
    // answer as failure.
    isProcessingRaid = true;
    Logger::Info("Запуск входа в рейд: " + locationSlug, TAG);
    SetPromptVisible(false);
    if (IShelterRaidEntry* entry = shelterBootLoader.Get()) {
        entry->EnterRaid(locationSlug);
        return;
    }
    Logger::Error("ShelterBootLoader не найден!", TAG);
    isProcessingRaid = false;
}

void RaidExitZone::SetPromptVisible(bool visible) {
    if (auto* prompt = promptIndicator.Get()) {
        prompt->SetActive(visible);
    }
}

// The world is drawn from a camera looking along its depth axis, so an upright prompt already faces
// it: only position and scale follow the player.
void RaidExitZone::PlacePrompt(float distance) {
    auto* prompt = promptIndicator.Get();
    const auto* target = player.Get();
    if (prompt == nullptr || target == nullptr) {
        return;
    }
    prompt->transform().SetPosition(target->transform().Position() +
                                    Engine::Vector3(0.0f, promptOffset, 0.0f));
    // At distance 0 the scale is 1, at 2 it is 0.5 + 0.5 * 0.8 = 0.9, and from 10 on the clamp
    // holds it at 0.5.
    const float scale = 0.5f + 0.5f * std::clamp(1.0f - distance / PROMPT_SCALE_DISTANCE, 0.0f, 1.0f);
    prompt->transform().SetLocalScale(Engine::Vector3(scale, scale, scale));
}

}  // namespace Shelter
