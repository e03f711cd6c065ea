/*
 * Reads and edits the player's progress through the progress service. Start logs a snapshot if
 * progress is loaded by then, the Add methods pass fixed amounts to the service, and SaveProgress
 * asks it to save. The service is optional: without it Start only warns and the other calls do
 * nothing.
 */
#include "game/screens/Examples/PlayerProgressExample.h"

#include "engine/di/Container.h"
#include "game/backend/Interfaces/IPlayerProgressService.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

namespace Examples {
namespace {

using Logging::Logger;

}  // namespace

void PlayerProgressExample::Inject(Engine::Di::Container& container) {
    playerProgressService = container.TryResolve<Interfaces::IPlayerProgressService>();
}

void PlayerProgressExample::Start() {
    // A missing service, progress not yet loaded and a null progress all end in the same warning.
    // Start runs once, so progress that loads later is not logged.
    const auto progress = playerProgressService && playerProgressService->IsProgressLoaded()
                              ? playerProgressService->PlayerProgress()
                              : nullptr;
    if (!progress) {
        Logger::Warning("Прогресс игрока еще не загружен!", TAG);
        return;
    }
    const Engine::Vector2 position = progress->PlayerPosition();
    Logger::Info("Player Progress Example:", TAG);
    Logger::Info(Utils::Format("Level: {0}", progress->Level()), TAG);
    Logger::Info(Utils::Format("Experience: {0}", progress->Experience()), TAG);
    Logger::Info(Utils::Format("Coins: {0}", progress->Coins()), TAG);
    // F2 keeps two decimals, so a position of 1.5 and 2 reads (1.50, 2.00).
    Logger::Info(Utils::Format("Position: ({0:F2}, {1:F2})", position.x, position.y), TAG);
    Logger::Info(Utils::Format("Play Time: {0}", progress->PlayTime()), TAG);
    Logger::Info(Utils::Format("Last Save: {0}", Data::DateText(progress->LastSaveTime())), TAG);
    Logger::Info(Utils::Format("Sword count: {0}", progress->GetItemCount("sword")), TAG);
    Logger::Info(Utils::Format("Potion count: {0}", progress->GetItemCount("potion")), TAG);
    Logger::Info(Utils::Format("Shield unlocked: {0}", progress->IsItemUnlocked("shield")), TAG);
}

// Checks only that the service exists, not that progress is loaded; like the other Add methods, it
// leaves that case to the service.
void PlayerProgressExample::AddTestExperience() {
    if (playerProgressService) {
        playerProgressService->AddExperience(50);
    }
}

void PlayerProgressExample::AddTestCoins() {
    if (playerProgressService) {
        playerProgressService->AddCoins(25);
    }
}

void PlayerProgressExample::AddTestItem() {
    if (playerProgressService) {
        playerProgressService->AddItem("test_item", 1);
    }
}

// Without a service the task finishes at once and logs nothing. After the await only the local
// result and the static TAG are used, so the resumed code reads no member of the component. A
// result of false is logged like a success, with its value in the message.
Engine::Async::Task<void> PlayerProgressExample::SaveProgress() {
    if (!playerProgressService) {
        co_return;
    }
    const bool saved = co_await playerProgressService->SaveProgressAsync();
    Logger::Info(Utils::Format("Прогресс сохранен: {0}", saved), TAG);
}

}  // namespace Examples
