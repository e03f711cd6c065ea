/*
 * Keeps the player's progress in memory and converts it to and from JSON text. ToJson writes the
 * fields in a fixed order, with floats passed through FloatValue and times through DateText.
 * FromJson starts from a new document and lays the stored keys over it, reading former key names
 * before current ones. The shelter methods share one list of records, which they dereference
 * without a null test, so it must hold no null entry. The operations that change the shelter also
 * stamp shelterLastModified, while the plain setters do not.
 */
#include "game/core/Data/PlayerProgress.h"

#include "game/core/Configs/JsonFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace Data {
namespace {

using JsonFields = Configs::JsonFields;
using OrderedJson = nlohmann::ordered_json;

DateTime Now() {
    return std::chrono::system_clock::now();
}

// A float as the shortest decimal that reads back as the same float ("0.1", not 0.10000000149).
// Throws std::invalid_argument for infinity or NaN, which JSON cannot hold (they would be written as
// null and read back as 0).
double FloatValue(float value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("A progress value is not a finite number");
    }
    // The shortest text of a float is about 15 characters with sign and exponent, as in
    // -1.17549435e-38, so 32 leave room and the result needs no error test.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    double out = 0.0;
    std::from_chars(buffer.data(), result.ptr, out);
    return out;
}

// Accepts the form that DateText writes and throws std::runtime_error, naming the key, for text
// that does not fit the pattern.
DateTime ParseDate(const std::string& text, std::string_view key) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    char zone = '\0';
    int consumed = 0;
    // %n stores the number of characters read but does not count as a field, so a full match
    // returns 8. For "2024-05-01T12:34:56.123Z" consumed is 24, the size of the text; anything
    // after the Z makes the two differ and is refused.
    const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c%n", &year, &month, &day,
                                   &hour, &minute, &second, &millisecond, &zone, &consumed);
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (fields != 8 || zone != 'Z' || static_cast<std::size_t>(consumed) != text.size() || month < 1 ||
        month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        throw std::runtime_error("\"" + std::string(key) + "\": not a date-time: " + text);
    }
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so May 2024 becomes 124 and 4. timegm
    // takes the parts as UTC; mktime would shift them by the local time zone.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    const std::time_t seconds = timegm(&parts);
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millisecond);
}

void ReadDate(const nlohmann::json& json, std::string_view key, DateTime& out) {
    std::string text;
    JsonFields::Read(json, key, text);
    // Read leaves text empty both for an absent key and for a stored "", so Find tells them apart.
    // An absent or null key keeps out as it was, while "" goes to ParseDate and throws.
    if (JsonFields::Find(json, key) != nullptr) {
        out = ParseDate(text, key);
    }
}

OrderedJson Vector2Json(Engine::Vector2 value) {
    return OrderedJson{{"x", FloatValue(value.x)}, {"y", FloatValue(value.y)}};
}

OrderedJson Vector3Json(Engine::Vector3 value) {
    return OrderedJson{{"x", FloatValue(value.x)}, {"y", FloatValue(value.y)}, {"z", FloatValue(value.z)}};
}

// Reads over the present value: an absent key leaves out alone, and an object with only "x" keeps
// the old y.
void ReadVector2(const nlohmann::json& json, std::string_view key, Engine::Vector2& out) {
    if (const nlohmann::json* value = JsonFields::Find(json, key)) {
        JsonFields::RequireObject(*value, key);
        JsonFields::Read(*value, "x", out.x);
        JsonFields::Read(*value, "y", out.y);
    }
}

void ReadVector3(const nlohmann::json& json, std::string_view key, Engine::Vector3& out) {
    if (const nlohmann::json* value = JsonFields::Find(json, key)) {
        JsonFields::RequireObject(*value, key);
        JsonFields::Read(*value, "x", out.x);
        JsonFields::Read(*value, "y", out.y);
        JsonFields::Read(*value, "z", out.z);
    }
}

// The keys are stored in the order of these assignments, since OrderedJson keeps insertion order.
OrderedJson ShelterObjectJson(const ShelterObjectData& object) {
    OrderedJson json = OrderedJson::object();
    json["objectId"] = object.ObjectId();
    json["objectType"] = object.ObjectType();
    json["catalogId"] = object.CatalogId();
    json["position"] = Vector3Json(object.Position());
    json["rotation"] = FloatValue(object.Rotation());
    json["state"] = object.State();
    json["placedAt"] = DateText(object.PlacedAt());
    json["lastModified"] = DateText(object.LastModified());
    return json;
}

// Reads over a new record, so missing keys keep its fresh id, the type "decoration" and the
// current time. A null element gives such a new record and not a null pointer, which keeps null
// entries out of the list.
std::shared_ptr<ShelterObjectData> ReadShelterObject(const nlohmann::json& json) {
    auto object = std::make_shared<ShelterObjectData>();
    if (json.is_null()) {
        return object;
    }
    JsonFields::RequireObject(json, "ShelterObjectData");
    std::string text = object->ObjectId();
    JsonFields::Read(json, "objectId", text);
    object->SetObjectId(text);
    // text is loaded again from the record before each read. Without that, a missing "objectType"
    // would take over the object id just read.
    text = object->ObjectType();
    JsonFields::Read(json, "objectType", text);
    object->SetObjectType(text);
    text = object->CatalogId();
    JsonFields::Read(json, "catalogId", text);
    object->SetCatalogId(text);
    Engine::Vector3 position = object->Position();
    ReadVector3(json, "position", position);
    object->SetPosition(position);
    float rotation = object->Rotation();
    JsonFields::Read(json, "rotation", rotation);
    object->SetRotation(rotation);
    text = object->State();
    JsonFields::Read(json, "state", text);
    // A std::string selects the plain setter, not the template that encodes its argument as JSON,
    // so the state text is kept as stored and lastModified is not touched.
    object->SetState(text);
    DateTime time = object->PlacedAt();
    ReadDate(json, "placedAt", time);
    object->SetPlacedAt(time);
    time = object->LastModified();
    ReadDate(json, "lastModified", time);
    object->SetLastModified(time);
    return object;
}

// Builds the list aside, so an element that throws leaves the caller's list as it was.
std::vector<std::shared_ptr<ShelterObjectData>> ReadShelterObjects(const nlohmann::json& value,
                                                                   std::string_view key) {
    if (!value.is_array()) {
        JsonFields::ThrowWrongType(value, key, "array");
    }
    std::vector<std::shared_ptr<ShelterObjectData>> objects;
    for (const nlohmann::json& element : value) {
        objects.push_back(ReadShelterObject(element));
    }
    return objects;
}

}  // namespace

std::string DateText(DateTime time) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Division truncates toward zero, so times before 1970 need the correction below. For -1 ms it
    // gives 0 seconds and -1; the correction makes that 999 ms of second -1, written as
    // 1969-12-31T23:59:59.999Z. Anything finer than a millisecond is dropped.
    std::int64_t seconds = milliseconds / 1000;
    std::int64_t fraction = milliseconds % 1000;
    if (fraction < 0) {
        fraction += 1000;
        seconds -= 1;
    }
    const std::time_t timeValue = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&timeValue, &parts);
    // The usual text has 24 characters. Seven numbers at the full 11 characters of an int plus 7
    // separators make 84, which still fits.
    std::array<char, 128> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(fraction));
    return buffer.data();
}

// The second time is copied from the first so that both are equal in a new document. This relies
// on lastSaveTime being declared before shelterLastModified, because members are initialized in
// declaration order.
PlayerProgress::PlayerProgress() : lastSaveTime(Now()), shelterLastModified(lastSaveTime) {}

void PlayerProgress::SetShelterObjects(std::vector<std::shared_ptr<ShelterObjectData>> value) {
    // The lookups and ToJson dereference every entry, so nulls are dropped on the way in. Code
    // that edits the list through ShelterObjects() has to keep the same rule.
    std::erase(value, nullptr);
    shelterObjects = std::move(value);
}

std::int32_t PlayerProgress::GetItemCount(std::string_view itemId) const {
    // The map's default ordering compares std::string only, so the view is copied into one for the
    // lookup.
    const auto it = inventory.find(std::string(itemId));
    return it == inventory.end() ? 0 : it->second;
}

bool PlayerProgress::IsItemUnlocked(std::string_view itemId) const {
    return std::find(unlockedItems.begin(), unlockedItems.end(), itemId) != unlockedItems.end();
}

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits, where it cannot overflow, and then clamped: 2147483647 + 1
    // gives 2147483648 and comes back as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void PlayerProgress::AddItem(const std::string& itemId, std::int32_t count) {
    // try_emplace stores count for a new id and leaves an existing entry alone, which then gets
    // the saturated sum. Entries are not dropped here, so adding -3 to 3 leaves the item listed
    // with 0.
    const auto [it, inserted] = inventory.try_emplace(itemId, count);
    if (!inserted) {
        it->second = SaturatingAdd(it->second, count);
    }
}

// With 3 held, removing 5 returns false, removing 2 leaves 1 and removing 3 erases the entry. The
// smallest 32-bit count has no positive counterpart, so -count would overflow; it is added in two
// steps instead, 2147483647 and then 1.
bool PlayerProgress::RemoveItem(const std::string& itemId, std::int32_t count) {
    const auto it = inventory.find(itemId);
    if (it == inventory.end() || it->second < count) {
        return false;
    }
    // A negative count adds; the sum stops at the 32-bit limit.
    it->second = count == std::numeric_limits<std::int32_t>::min()
                     ? SaturatingAdd(SaturatingAdd(it->second, std::numeric_limits<std::int32_t>::max()), 1)
                     : SaturatingAdd(it->second, -count);
    if (it->second <= 0) {
        inventory.erase(it);
    }
    return true;
}

// Keeps the order of unlocking and adds no id twice, at the cost of a scan through the list.
void PlayerProgress::UnlockItem(const std::string& itemId) {
    if (!IsItemUnlocked(itemId)) {
        unlockedItems.push_back(itemId);
    }
}

void PlayerProgress::UpdateSaveTime() {
    lastSaveTime = Now();
}

void PlayerProgress::UpdateShelterModifiedTime() {
    shelterLastModified = Now();
}

// Works on the caller's own record, so the new id and placedAt are visible there too. An id
// already in the list is not refused; lookups by id then find the earlier record.
void PlayerProgress::AddShelterObject(std::shared_ptr<ShelterObjectData> shelterObject) {
    if (!shelterObject) {
        return;
    }
    if (shelterObject->ObjectId().empty()) {
        shelterObject->SetObjectId(ShelterObjectData::NewGuid());
    }
    shelterObject->SetPlacedAt(Now());
    // The pointer is moved from here, so every change to the record has to come before this line.
    shelterObjects.push_back(std::move(shelterObject));
    UpdateShelterModifiedTime();
}

bool PlayerProgress::RemoveShelterObject(std::string_view objectId) {
    const auto it = std::find_if(shelterObjects.begin(), shelterObjects.end(),
                                 [&](const auto& object) { return object->ObjectId() == objectId; });
    if (it == shelterObjects.end()) {
        return false;
    }
    // objectId may be a view of the record's own id, so it must not be read once the record is
    // erased.
    shelterObjects.erase(it);
    UpdateShelterModifiedTime();
    return true;
}

bool PlayerProgress::UpdateShelterObject(std::string_view objectId,
                                         std::shared_ptr<ShelterObjectData> updatedData) {
    if (!updatedData) {
        return false;
    }
    // The replacement takes the old record's place in the list exactly as passed. Its id and times
    // are not adjusted, so with a different id it is found under that one from now on. Holders of
    // the old pointer keep the replaced record, which is no longer part of the document.
    const auto it = std::find_if(shelterObjects.begin(), shelterObjects.end(),
                                 [&](const auto& object) { return object->ObjectId() == objectId; });
    if (it == shelterObjects.end()) {
        return false;
    }
    *it = std::move(updatedData);
    UpdateShelterModifiedTime();
    return true;
}

// Edits made through the returned pointer change the document but not shelterLastModified; the
// caller stamps that with UpdateShelterModifiedTime. Null means that no record has the id.
std::shared_ptr<ShelterObjectData> PlayerProgress::GetShelterObject(std::string_view objectId) const {
    const auto it = std::find_if(shelterObjects.begin(), shelterObjects.end(),
                                 [&](const auto& object) { return object->ObjectId() == objectId; });
    return it == shelterObjects.end() ? nullptr : *it;
}

// The result is a new list in shelter order, but its records are shared with the document.
std::vector<std::shared_ptr<ShelterObjectData>> PlayerProgress::GetShelterObjectsByType(
    std::string_view objectType) const {
    std::vector<std::shared_ptr<ShelterObjectData>> found;
    for (const auto& object : shelterObjects) {
        if (object->ObjectType() == objectType) {
            found.push_back(object);
        }
    }
    return found;
}

void PlayerProgress::ClearShelter() {
    shelterObjects.clear();
    lastShelterPosition = Engine::Vector2{};
    UpdateShelterModifiedTime();
}

bool PlayerProgress::UpgradeShelter() {
    // >= also stops a level that SetShelterLevel or a loaded text has put above the maximum. A
    // refused upgrade leaves the modification time alone.
    if (shelterLevel >= MAX_SHELTER_LEVEL) {
        return false;
    }
    ++shelterLevel;
    UpdateShelterModifiedTime();
    return true;
}

// Keys in field order. "inventory" and the date-times are stored too, so that item counts and
// times survive a save and load; texts written before them still read, with the new document's
// values for what they lack.
std::string PlayerProgress::ToJson() const {
    // The ordered type keeps keys as inserted; plain nlohmann::json would sort them by name.
    OrderedJson json = OrderedJson::object();
    json["level"] = level;
    json["experience"] = experience;
    json["coins"] = coins;
    json["playerPosition"] = Vector2Json(playerPosition);
    json["unlockedItems"] = unlockedItems;
    // Created as an object explicitly, so that an empty inventory is written as {} and not as
    // null.
    OrderedJson items = OrderedJson::object();
    for (const auto& [itemId, count] : inventory) {
        items[itemId] = count;
    }
    json["inventory"] = std::move(items);
    json["playTime"] = FloatValue(playTime);
    json["lastSaveTime"] = DateText(lastSaveTime);
    OrderedJson objects = OrderedJson::array();
    for (const auto& object : shelterObjects) {
        objects.push_back(ShelterObjectJson(*object));
    }
    json["shelterObjects"] = std::move(objects);
    json["shelterLevel"] = shelterLevel;
    json["lastShelterPosition"] = Vector2Json(lastShelterPosition);
    json["shelterLastModified"] = DateText(shelterLastModified);
    // dump() without an indent gives a single line. It throws nlohmann's type_error if a string is
    // not valid UTF-8.
    return json.dump();
}

PlayerProgress PlayerProgress::FromJson(std::string_view text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    // Everything is read into this local, so a throw part way never hands the caller a half-read
    // document.
    PlayerProgress progress;
    // The text "null" is valid JSON and stands for a new document; an empty text is not JSON and
    // already fails in parse.
    if (json.is_null()) {
        return progress;
    }
    JsonFields::RequireObject(json, "PlayerProgress");
    JsonFields::Read(json, "level", progress.level);
    JsonFields::Read(json, "experience", progress.experience);
    JsonFields::Read(json, "coins", progress.coins);
    ReadVector2(json, "playerPosition", progress.playerPosition);
    JsonFields::Read(json, "unlockedItems", progress.unlockedItems);
    if (const nlohmann::json* items = JsonFields::Find(json, "inventory")) {
        JsonFields::RequireObject(*items, "inventory");
        // Counts are taken as stored, so an item with 0 or less stays listed until RemoveItem
        // drops it.
        std::map<std::string, std::int32_t> inventory;
        for (const auto& [itemId, count] : items->items()) {
            std::int32_t value = 0;
            JsonFields::ReadValue(count, itemId, value);
            inventory[itemId] = value;
        }
        progress.inventory = std::move(inventory);
    }
    JsonFields::Read(json, "playTime", progress.playTime);
    ReadDate(json, "lastSaveTime", progress.lastSaveTime);
    // The former keys first, so that a document carrying both keeps the current one.
    for (const char* key : {"farmObjects", "shelterObjects"}) {
        // The current key replaces the whole list and does not merge with the former one. Both are
        // parsed when present, so a malformed "farmObjects" throws even beside a good
        // "shelterObjects".
        if (const nlohmann::json* objects = JsonFields::Find(json, key)) {
            progress.shelterObjects = ReadShelterObjects(*objects, key);
        }
    }
    // Order decides which key wins: with "farmLevel" 3 and "shelterLevel" 5 the result is 5, and
    // with "farmLevel" alone it is 3. The position and time below follow the same order.
    JsonFields::Read(json, "farmLevel", progress.shelterLevel);
    JsonFields::Read(json, "shelterLevel", progress.shelterLevel);
    ReadVector2(json, "lastFarmPosition", progress.lastShelterPosition);
    ReadVector2(json, "lastShelterPosition", progress.lastShelterPosition);
    ReadDate(json, "farmLastModified", progress.shelterLastModified);
    ReadDate(json, "shelterLastModified", progress.shelterLastModified);
    return progress;
}

}  // namespace Data
