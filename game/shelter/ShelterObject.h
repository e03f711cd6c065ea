#pragma once
#include "engine/scene/Component.h"

#include <memory>
#include <string>

namespace Data {
class ShelterObjectData;
}
namespace Engine::Scene {
class GameObject;
}

namespace Shelter {

// Every placed object of the shelter carries one: its ids, and the conversion of the object to and
// from its stored record. Kinds of placed objects with their own state override ApplyState and
// GetCurrentState. Main thread only.
class ShelterObject : public Engine::Scene::Component {
public:
    const std::string& ObjectId() const { return objectId; }
    void SetObjectId(std::string value) { objectId = std::move(value); }
    const std::string& ObjectType() const { return objectType; }
    void SetObjectType(std::string value) { objectType = std::move(value); }
    const std::string& CatalogId() const { return catalogId; }
    void SetCatalogId(std::string value) { catalogId = std::move(value); }
    bool IsInteractable() const { return isInteractable; }
    void SetIsInteractable(bool value) { isInteractable = value; }
    float InteractionDistance() const { return interactionDistance; }
    void SetInteractionDistance(float value) { interactionDistance = value; }

    // Takes the record's ids, position and rotation (degrees about the view axis); a non-empty state
    // is handed to ApplyState.
    void Initialize(const Data::ShelterObjectData& data);
    // A new record of the object as it stands now, stamped with the present moment, rotation in
    // [0, 360).
    std::shared_ptr<Data::ShelterObjectData> GetData() const;
    // Interactable and within interactionDistance of the player (3D distance).
    bool CanInteract(const Engine::Scene::GameObject& player) const;

    // Degrees in [0, 360): -45 is 315, 360 is 0.
    static float NormalizedDegrees(float degrees);

    virtual void ApplyState(const std::string& stateJson);
    virtual std::string GetCurrentState() const;
    virtual void Interact(Engine::Scene::GameObject& player);

private:
    std::string objectId;
    std::string objectType;
    std::string catalogId;
    bool isInteractable = true;
    float interactionDistance = 2.0f;
};

}  // namespace Shelter
