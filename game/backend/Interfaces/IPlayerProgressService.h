#pragma once
#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "game/core/Data/PlayerProgress.h"
#include "game/core/Data/ShelterObjectData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Interfaces {

// The player's progress document held in memory, loaded from and saved to the game server's storage
// only when asked. Edits change the held document and log what they did; none saves. Main thread.
class IPlayerProgressService {
public:
    virtual ~IPlayerProgressService() = default;

    // The held document; never null. A load or reset replaces it.
    virtual std::shared_ptr<Data::PlayerProgress> PlayerProgress() const = 0;
    // The held document reflects storage (or a reset): false before the first load and after a failed one.
    virtual bool IsProgressLoaded() const = 0;

    // Reads the stored document; nothing stored gives a new one. False when not signed in or the read
    // failed, the held document then staying as it was.
    virtual Engine::Async::Task<bool> LoadProgressAsync() = 0;
    // Saves the held document.
    virtual Engine::Async::Task<bool> SaveProgressAsync() = 0;
    // Saves the given document (stamping its save time); it does not become the held one.
    virtual Engine::Async::Task<bool> SaveProgressAsync(std::shared_ptr<Data::PlayerProgress> progress) = 0;
    // Holds a new document, counted as loaded; nothing is written until a save.
    virtual void ResetProgress() = 0;

    virtual void AddExperience(std::int32_t amount) = 0;
    virtual void AddCoins(std::int32_t amount) = 0;
    virtual void SetPlayerPosition(Engine::Vector2 position) = 0;
    virtual void AddItem(std::string itemId, std::int32_t count) = 0;
    virtual bool RemoveItem(std::string itemId, std::int32_t count) = 0;
    virtual void UnlockItem(std::string itemId) = 0;
    virtual void AddShelterObject(std::shared_ptr<Data::ShelterObjectData> shelterObject) = 0;
    virtual bool RemoveShelterObject(std::string objectId) = 0;
    virtual bool UpdateShelterObject(std::string objectId,
                                     std::shared_ptr<Data::ShelterObjectData> updatedData) = 0;
    virtual std::shared_ptr<Data::ShelterObjectData> GetShelterObject(std::string objectId) const = 0;
    virtual std::vector<std::shared_ptr<Data::ShelterObjectData>> GetShelterObjectsByType(
        std::string objectType) const = 0;
    // The held document's own list, not a copy.
    virtual std::vector<std::shared_ptr<Data::ShelterObjectData>>& GetAllShelterObjects() = 0;
    virtual void ClearShelter() = 0;
    virtual bool UpgradeShelter() = 0;
    virtual void SetShelterPosition(Engine::Vector2 position) = 0;
};

}  // namespace Interfaces
