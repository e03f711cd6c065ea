#pragma once
#include "engine/core/Math.h"
#include "game/core/Data/ShelterObjectData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Data {

// A date-time as the progress document stores it: UTC in ISO 8601 with milliseconds,
// "2024-05-01T12:34:56.123Z".
std::string DateText(DateTime time);

// a + b held to the 32-bit range: amounts of progress (coins, experience, item counts) stop at the
// limits instead of wrapping round, so a large reward never turns a balance negative.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);

// The player's persistent document: level, experience, coins, position, unlocked items, item
// counts, play time, and the shelter (placed objects, level, last position there). Edited in place
// by the progress service and saved whole; no operation saves by itself. Main thread.
class PlayerProgress final {
public:
    static constexpr std::int32_t MAX_SHELTER_LEVEL = 10;

    // A new document: level 1, shelter level 1, everything else empty or zero, both times now.
    PlayerProgress();

    std::int32_t Level() const { return level; }
    void SetLevel(std::int32_t value) { level = value; }
    std::int32_t Experience() const { return experience; }
    void SetExperience(std::int32_t value) { experience = value; }
    std::int32_t Coins() const { return coins; }
    void SetCoins(std::int32_t value) { coins = value; }
    Engine::Vector2 PlayerPosition() const { return playerPosition; }
    void SetPlayerPosition(Engine::Vector2 value) { playerPosition = value; }
    std::vector<std::string>& UnlockedItems() { return unlockedItems; }
    const std::vector<std::string>& UnlockedItems() const { return unlockedItems; }
    void SetUnlockedItems(std::vector<std::string> value) { unlockedItems = std::move(value); }
    // Item id → count.
    std::map<std::string, std::int32_t>& Inventory() { return inventory; }
    const std::map<std::string, std::int32_t>& Inventory() const { return inventory; }
    void SetInventory(std::map<std::string, std::int32_t> value) { inventory = std::move(value); }
    // Seconds played.
    float PlayTime() const { return playTime; }
    void SetPlayTime(float value) { playTime = value; }
    DateTime LastSaveTime() const { return lastSaveTime; }
    void SetLastSaveTime(DateTime value) { lastSaveTime = value; }
    // The records are shared: GetShelterObject hands out the record held here, not a copy.
    std::vector<std::shared_ptr<ShelterObjectData>>& ShelterObjects() { return shelterObjects; }
    const std::vector<std::shared_ptr<ShelterObjectData>>& ShelterObjects() const { return shelterObjects; }
    void SetShelterObjects(std::vector<std::shared_ptr<ShelterObjectData>> value);
    std::int32_t ShelterLevel() const { return shelterLevel; }
    void SetShelterLevel(std::int32_t value) { shelterLevel = value; }
    Engine::Vector2 LastShelterPosition() const { return lastShelterPosition; }
    void SetLastShelterPosition(Engine::Vector2 value) { lastShelterPosition = value; }
    DateTime ShelterLastModified() const { return shelterLastModified; }
    void SetShelterLastModified(DateTime value) { shelterLastModified = value; }

    // The item's count, 0 when absent.
    std::int32_t GetItemCount(std::string_view itemId) const;
    bool IsItemUnlocked(std::string_view itemId) const;
    void AddItem(const std::string& itemId, std::int32_t count);
    // Subtracts count when at least that many are held, dropping the item at 0 or below. False,
    // with nothing changed, when the item is absent or short.
    bool RemoveItem(const std::string& itemId, std::int32_t count);
    void UnlockItem(const std::string& itemId);
    void UpdateSaveTime();
    void UpdateShelterModifiedTime();

    // Appends the record itself (null is ignored); an empty id gets a new GUID text; placedAt and
    // the shelter's modification time become now.
    void AddShelterObject(std::shared_ptr<ShelterObjectData> shelterObject);
    // Removes the first record with that id.
    bool RemoveShelterObject(std::string_view objectId);
    // Puts updatedData in place of the first record with that id. A null replacement is refused
    // (false, nothing changed): the list never holds an empty entry.
    bool UpdateShelterObject(std::string_view objectId, std::shared_ptr<ShelterObjectData> updatedData);
    std::shared_ptr<ShelterObjectData> GetShelterObject(std::string_view objectId) const;
    std::vector<std::shared_ptr<ShelterObjectData>> GetShelterObjectsByType(
        std::string_view objectType) const;
    // Empties the shelter and resets the last position there; the shelter level stays.
    void ClearShelter();
    // Raises the shelter level by one below the maximum; false at the maximum.
    bool UpgradeShelter();

    // The stored form: one line of JSON. See PlayerProgress.cpp for the keys. Throws
    // std::invalid_argument when a float field is infinite or NaN, which JSON cannot hold.
    std::string ToJson() const;
    // Reads a stored text over a new document: keys present replace fields, keys missing keep the
    // new document's values; the former keys of the shelter fields are understood. Throws
    // std::exception for text that is not JSON or a value of the wrong type.
    static PlayerProgress FromJson(std::string_view text);

private:
    std::int32_t level = 1;
    std::int32_t experience = 0;
    std::int32_t coins = 0;
    Engine::Vector2 playerPosition;
    std::vector<std::string> unlockedItems;
    std::map<std::string, std::int32_t> inventory;
    float playTime = 0.0f;
    DateTime lastSaveTime;
    std::vector<std::shared_ptr<ShelterObjectData>> shelterObjects;
    std::int32_t shelterLevel = 1;
    Engine::Vector2 lastShelterPosition;
    DateTime shelterLastModified;
};

}  // namespace Data
