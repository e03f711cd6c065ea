#pragma once
#include "engine/async/AsyncOwner.h"
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "engine/di/Container.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/backend/Interfaces/IPlayerProgressService.h"

#include <memory>
#include <optional>
#include <string>

namespace Services {

// The player's progress, stored as one object of the game server's storage (collection
// "player_progress", key "main_progress", owned by the signed-in user). A read that fails never
// counts as an empty store, so a stored document is never replaced by a new one because the server
// was unreachable, and nothing is saved before the store was read. Saves are written one at a time
// with the version read (see INakamaService::SaveDataAsync). Lines go to the engine console, each beginning
// with "[PlayerProgressService] ". Main thread only; member coroutines stop with the service.
class PlayerProgressService final : public Interfaces::IPlayerProgressService,
                                    public Engine::Async::AsyncOwner {
public:
    static constexpr const char* PROGRESS_COLLECTION = "player_progress";
    static constexpr const char* PROGRESS_KEY = "main_progress";

    PlayerProgressService();

    // Field injection: the game-server client.
    void Inject(Engine::Di::Container& container);

    std::shared_ptr<Data::PlayerProgress> PlayerProgress() const override { return playerProgress; }
    bool IsProgressLoaded() const override { return isProgressLoaded; }

    Engine::Async::Task<bool> LoadProgressAsync() override;
    Engine::Async::Task<bool> SaveProgressAsync() override;
    Engine::Async::Task<bool> SaveProgressAsync(std::shared_ptr<Data::PlayerProgress> progress) override;
    void ResetProgress() override;

    void AddExperience(std::int32_t amount) override;
    void AddCoins(std::int32_t amount) override;
    void SetPlayerPosition(Engine::Vector2 position) override;
    void AddItem(std::string itemId, std::int32_t count) override;
    bool RemoveItem(std::string itemId, std::int32_t count) override;
    void UnlockItem(std::string itemId) override;
    void AddShelterObject(std::shared_ptr<Data::ShelterObjectData> shelterObject) override;
    bool RemoveShelterObject(std::string objectId) override;
    bool UpdateShelterObject(std::string objectId,
                             std::shared_ptr<Data::ShelterObjectData> updatedData) override;
    std::shared_ptr<Data::ShelterObjectData> GetShelterObject(std::string objectId) const override;
    std::vector<std::shared_ptr<Data::ShelterObjectData>> GetShelterObjectsByType(
        std::string objectType) const override;
    std::vector<std::shared_ptr<Data::ShelterObjectData>>& GetAllShelterObjects() override;
    void ClearShelter() override;
    bool UpgradeShelter() override;
    void SetShelterPosition(Engine::Vector2 position) override;

private:
    struct PendingSave {
        std::shared_ptr<Data::PlayerProgress> progress;
        Engine::Async::CompletionSource<bool> done;
    };
    Engine::Async::Task<void> RunSavesAsync();
    Engine::Async::Task<bool> WriteProgressAsync(std::shared_ptr<Data::PlayerProgress> progress);
    std::string SignedInUserId() const;

    std::shared_ptr<Data::PlayerProgress> playerProgress;
    bool isProgressLoaded = false;
    // The game-server user whose stored progress was last read; saves are refused for anyone else
    // (nobody read yet included), so an unread store is never overwritten.
    std::optional<std::string> storageReadFor;
    bool isSaving = false;
    std::optional<PendingSave> pendingSave;  // the save waiting for the one being written
    std::shared_ptr<Interfaces::INakamaService> nakamaService;
};

}  // namespace Services
