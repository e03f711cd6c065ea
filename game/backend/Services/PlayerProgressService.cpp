/*
 * Keeps one progress document in memory and moves it between the game and the server's storage. A
 * load replaces the document and records the user it was read for; a save is refused until that
 * record matches the signed-in user. An accepted save puts its document in a single waiting slot,
 * which a background loop empties one write at a time. The gameplay methods change the held
 * document and log the change, but none of them starts a save, so the caller must ask for one.
 */
#include "game/backend/Services/PlayerProgressService.h"

#include "engine/core/Console.h"
#include "game/core/Utils/Format.h"

#include <exception>
#include <utility>

namespace Services {
namespace {

constexpr std::string_view PREFIX = "[PlayerProgressService] ";

void Line(std::string_view text) {
    Engine::Console::Log(std::string(PREFIX) + std::string(text));
}
void WarningLine(std::string_view text) {
    Engine::Console::Warning(std::string(PREFIX) + std::string(text));
}
void ErrorLine(std::string_view text) {
    Engine::Console::Error(std::string(PREFIX) + std::string(text));
}

// Two decimals per coordinate: (1.5, -2) becomes "(1.50, -2.00)".
std::string VectorText(Engine::Vector2 position) {
    return Utils::Format("({0:F2}, {1:F2})", position.x, position.y);
}

}  // namespace

// The document exists from the start and is later replaced only by another new object, so the
// editing methods use the pointer without a null check.
PlayerProgressService::PlayerProgressService() : playerProgress(std::make_shared<Data::PlayerProgress>()) {}

// Until this has run there is no client: loads and saves report failure, while edits in memory
// still work.
void PlayerProgressService::Inject(Engine::Di::Container& container) {
    nakamaService = container.Resolve<Interfaces::INakamaService>();
}

// Returns true when the store was read, even if it held nothing. On success the held document is
// swapped, not updated in place, so a pointer taken earlier still refers to the old one. On
// failure the held document stays.
Engine::Async::Task<bool> PlayerProgressService::LoadProgressAsync() {
    if (!nakamaService || !nakamaService->IsAuthenticated()) {
        ErrorLine("Пользователь не авторизован");
        co_return false;
    }
    std::string failure;
    try {
        // This copy keeps the client alive while the coroutine is suspended, even if the member is
        // replaced meanwhile.
        const std::shared_ptr<Interfaces::INakamaService> nakama = nakamaService;
        // Taken before the wait, so the record names the user for whom the read was begun. If
        // another user signs in meanwhile, the check in SaveProgressAsync refuses that user's
        // saves until a load of their own.
        const std::string reader = SignedInUserId();
        const std::optional<std::string> stored =
            co_await nakama->LoadDataAsync(PROGRESS_COLLECTION, PROGRESS_KEY);
        // A read that finds nothing is still a successful read: the player starts with a new
        // document, and saving is allowed from here on.
        if (!stored || stored->empty()) {
            playerProgress = std::make_shared<Data::PlayerProgress>();
            isProgressLoaded = true;
            storageReadFor = reader;
            Line("Создан новый прогресс");
            co_return true;
        }
        // Parsed into a local first, so text that makes FromJson throw leaves the held document
        // and the read record unchanged.
        auto loaded = std::make_shared<Data::PlayerProgress>(Data::PlayerProgress::FromJson(*stored));
        playerProgress = std::move(loaded);
        isProgressLoaded = true;
        storageReadFor = reader;
        Line("Прогресс загружен успешно");
        co_return true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    ErrorLine("Ошибка загрузки прогресса: " + failure);
    // Only the flag is lowered; storageReadFor keeps the user of the last successful read.
    isProgressLoaded = false;
    co_return false;
}

// The pointer is handed over here, so a reset made while the save waits does not change which
// document is written.
Engine::Async::Task<bool> PlayerProgressService::SaveProgressAsync() {
    co_return co_await SaveProgressAsync(playerProgress);
}

// Accepts a document other than the held one; writing it does not make it the held one. The task
// finishes when the write that took the request has finished, with that write's result.
Engine::Async::Task<bool> PlayerProgressService::SaveProgressAsync(
    std::shared_ptr<Data::PlayerProgress> progress) {
    if (!nakamaService || !nakamaService->IsAuthenticated()) {
        ErrorLine("Пользователь не авторизован");
        co_return false;
    }
    if (!progress) {
        ErrorLine("Прогресс для сохранения равен null");
        co_return false;
    }
    // Without a read of the store there is nothing to write over safely: the document held is the
    // new one made at construction, and writing it would replace whatever the player has stored.
    if (!storageReadFor || *storageReadFor != SignedInUserId()) {
        ErrorLine("Ошибка сохранения прогресса: сохранённый прогресс ещё не прочитан");
        co_return false;
    }
    // One write at a time: a save asked for while one is being written waits for the next write,
    // which takes the latest document asked for; the saves that wait together share its result.
    if (!pendingSave) {
        pendingSave.emplace();
    }
    // Say D1 is being written when saves of D2 and D3 arrive: D3 replaces D2 in the slot, one more
    // write is made with D3, and both callers get its result.
    pendingSave->progress = std::move(progress);
    // The task must be taken before the loop is started, because the loop moves the slot's
    // contents out and empties it.
    const Engine::Async::Task<bool> saved = pendingSave->done.GetTask();
    // A loop that is already running picks up the filled slot by itself; a second one would let
    // two writes overlap.
    if (!isSaving) {
        Engine::Async::Forget(RunSavesAsync(), "PlayerProgressService save");
    }
    co_return co_await saved;
}

// Runs until the slot stays empty. There is no suspension between the last test of the slot and
// the lowering of isSaving, so on the main thread no save can arrive between them and be left
// without a loop.
Engine::Async::Task<void> PlayerProgressService::RunSavesAsync() {
    isSaving = true;
    while (pendingSave) {
        PendingSave next = std::move(*pendingSave);
        // Emptied before the write begins, so that a save asked for during the write opens a new
        // slot with its own result.
        pendingSave.reset();
        // A standard exception in the write comes back as false, so the waiting callers get an
        // answer and the loop goes on.
        const bool saved = co_await WriteProgressAsync(std::move(next.progress));
        next.done.SetResult(saved);
    }
    isSaving = false;
}

// The document must not be null; SaveProgressAsync has checked that before queueing it.
Engine::Async::Task<bool> PlayerProgressService::WriteProgressAsync(
    std::shared_ptr<Data::PlayerProgress> progress) {
    std::string failure;
    try {
        // Must come before ToJson, or the stored text would lack the new time. It runs when the
        // write begins, not when the save was asked for.
        progress->UpdateSaveTime();
        // The document as it stands now; later edits go with the next save.
        std::string text = progress->ToJson();
        const std::shared_ptr<Interfaces::INakamaService> nakama = nakamaService;
        co_await nakama->SaveDataAsync(PROGRESS_COLLECTION, PROGRESS_KEY, std::move(text));
        Line("Прогресс сохранен успешно");
        co_return true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    ErrorLine("Ошибка сохранения прогресса: " + failure);
    co_return false;
}

// Empty when there is no client or no session. Load and save both use it, so the user recorded and
// the user compared are obtained in the same way.
std::string PlayerProgressService::SignedInUserId() const {
    const auto session = nakamaService ? nakamaService->Session() : nullptr;
    return session ? session->UserId() : std::string();
}

// Changes memory only: the stored document stays until a save succeeds. The read record is left
// alone, so a reset does not open the way for a save that was refused before it.
void PlayerProgressService::ResetProgress() {
    playerProgress = std::make_shared<Data::PlayerProgress>();
    isProgressLoaded = true;
    Line("Прогресс сброшен");
}

// Amounts saturate at the 32-bit limits: the callers (rewards, the developer sample) expect the
// amount to be added and have no failure to handle, and a balance that wrapped round would be worse
// than one held at its limit.
void PlayerProgressService::AddExperience(std::int32_t amount) {
    playerProgress->SetExperience(Data::SaturatingAdd(playerProgress->Experience(), amount));
    Line(Utils::Format("Добавлено опыта: {0}, всего: {1}", amount, playerProgress->Experience()));
}

void PlayerProgressService::AddCoins(std::int32_t amount) {
    // With 2147483600 coins, adding 100 leaves 2147483647; the log line then shows 100 as the
    // amount and the limit as the total.
    playerProgress->SetCoins(Data::SaturatingAdd(playerProgress->Coins(), amount));
    Line(Utils::Format("Добавлено монет: {0}, всего: {1}", amount, playerProgress->Coins()));
}

void PlayerProgressService::SetPlayerPosition(Engine::Vector2 position) {
    playerProgress->SetPlayerPosition(position);
    Line("Позиция игрока обновлена: " + VectorText(position));
}

void PlayerProgressService::AddItem(std::string itemId, std::int32_t count) {
    playerProgress->AddItem(itemId, count);
    Line(Utils::Format("Добавлен предмет: {0} x{1}", itemId, count));
}

// The document decides whether the removal is possible; a refusal is returned to the caller and
// also logged as a warning.
bool PlayerProgressService::RemoveItem(std::string itemId, std::int32_t count) {
    const bool removed = playerProgress->RemoveItem(itemId, count);
    if (removed) {
        Line(Utils::Format("Удален предмет: {0} x{1}", itemId, count));
    } else {
        WarningLine(Utils::Format("Не удалось удалить предмет: {0} x{1}", itemId, count));
    }
    return removed;
}

void PlayerProgressService::UnlockItem(std::string itemId) {
    playerProgress->UnlockItem(itemId);
    Line("Разблокирован предмет: " + itemId);
}

void PlayerProgressService::AddShelterObject(std::shared_ptr<Data::ShelterObjectData> shelterObject) {
    if (!shelterObject) {
        return;
    }
    // Copied now because the pointer is moved away on the next line and the log still needs the
    // id.
    const std::string catalogId = shelterObject->CatalogId();
    playerProgress->AddShelterObject(std::move(shelterObject));
    Line("Добавлен объект убежища: " + catalogId);
}

// Unlike RemoveItem, a failed removal is not logged; the return value is the only sign of it.
bool PlayerProgressService::RemoveShelterObject(std::string objectId) {
    const bool removed = playerProgress->RemoveShelterObject(objectId);
    if (removed) {
        Line("Удален объект убежища: " + objectId);
    }
    return removed;
}

bool PlayerProgressService::UpdateShelterObject(std::string objectId,
                                                std::shared_ptr<Data::ShelterObjectData> updatedData) {
    const bool updated = playerProgress->UpdateShelterObject(objectId, std::move(updatedData));
    if (updated) {
        Line("Обновлен объект убежища: " + objectId);
    }
    return updated;
}

std::shared_ptr<Data::ShelterObjectData> PlayerProgressService::GetShelterObject(std::string objectId) const {
    return playerProgress->GetShelterObject(objectId);
}

std::vector<std::shared_ptr<Data::ShelterObjectData>> PlayerProgressService::GetShelterObjectsByType(
    std::string objectType) const {
    return playerProgress->GetShelterObjectsByType(objectType);
}

// The reference comes from the document held at this moment. A load or a reset replaces that
// document, so fetch the list again instead of keeping the reference.
std::vector<std::shared_ptr<Data::ShelterObjectData>>& PlayerProgressService::GetAllShelterObjects() {
    return playerProgress->ShelterObjects();
}

void PlayerProgressService::ClearShelter() {
    playerProgress->ClearShelter();
    Line("Убежище очищено");
}

bool PlayerProgressService::UpgradeShelter() {
    const bool upgraded = playerProgress->UpgradeShelter();
    if (upgraded) {
        // Read after the upgrade, so the line shows the new level.
        Line(Utils::Format("Убежище улучшено до уровня {0}", playerProgress->ShelterLevel()));
    }
    return upgraded;
}

void PlayerProgressService::SetShelterPosition(Engine::Vector2 position) {
    playerProgress->SetLastShelterPosition(position);
    Line("Позиция в убежище обновлена: " + VectorText(position));
}

}  // namespace Services
