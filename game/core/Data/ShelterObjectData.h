#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Data {

using DateTime = std::chrono::system_clock::time_point;

// One placed object of the player's shelter, a plain record inside PlayerProgress. A new record has
// a fresh GUID text as its id, the type "decoration" and both times set to the moment of creation.
class ShelterObjectData final {
public:
    ShelterObjectData();

    const std::string& ObjectId() const { return objectId; }
    void SetObjectId(std::string value) { objectId = std::move(value); }
    const std::string& ObjectType() const { return objectType; }
    void SetObjectType(std::string value) { objectType = std::move(value); }
    // Key into the shelter catalog.
    const std::string& CatalogId() const { return catalogId; }
    void SetCatalogId(std::string value) { catalogId = std::move(value); }
    Engine::Vector3 Position() const { return position; }
    void SetPosition(Engine::Vector3 value) { position = value; }
    // Degrees about the view axis.
    float Rotation() const { return rotation; }
    void SetRotation(float value) { rotation = value; }
    // JSON text of the object's own state, or empty.
    const std::string& State() const { return state; }
    void SetState(std::string value) { state = std::move(value); }
    DateTime PlacedAt() const { return placedAt; }
    void SetPlacedAt(DateTime value) { placedAt = value; }
    DateTime LastModified() const { return lastModified; }
    void SetLastModified(DateTime value) { lastModified = value; }

    // state = newState, lastModified = now.
    void UpdateState(std::string newState);

    // The state read as T; nothing (T's default) for an empty state or one that does not read as T.
    template <typename T>
    std::optional<T> GetState() const {
        if (state.empty()) {
            return std::nullopt;
        }
        try {
            return nlohmann::json::parse(state).get<T>();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }

    // state = the JSON text of stateObject, lastModified = now. A text is taken as the state itself
    // (the plain setter above), never encoded as a JSON string.
    template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view>) void SetState(const T& stateObject) {
        UpdateState(nlohmann::json(stateObject).dump());
    }

    // A new GUID in its 36-character lowercase text form (8-4-4-4-12).
    static std::string NewGuid();

private:
    std::string objectId;
    std::string objectType = "decoration";
    std::string catalogId;
    Engine::Vector3 position;
    float rotation = 0.0f;
    std::string state;
    DateTime placedAt;
    DateTime lastModified;
};

}  // namespace Data
