/*
 * Carries a placed object's ids and converts the object both ways: Initialize copies a record onto
 * the component and its transform, and GetData writes a new record from them. The base class has
 * no state of its own: it returns an empty string, which Initialize does not pass to ApplyState.
 */
#include "game/shelter/ShelterObject.h"

#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Data/ShelterObjectData.h"

#include <cmath>

namespace Shelter {

float ShelterObject::NormalizedDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -405 leaves -45 here and becomes 315.
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // A tiny negative such as -0.000001 rounds to exactly 360 in float once 360 is added; this
    // turns it into 0.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

void ShelterObject::Initialize(const Data::ShelterObjectData& data) {
    objectId = data.ObjectId();
    objectType = data.ObjectType();
    catalogId = data.CatalogId();
    Engine::Scene::Transform& placement = transform();
    placement.SetPosition(data.Position());
    placement.SetRotation(data.Rotation());
    // Comes last so that an override of ApplyState finds the ids and the transform already set.
    if (!data.State().empty()) {
        ApplyState(data.State());
    }
}

std::shared_ptr<Data::ShelterObjectData> ShelterObject::GetData() const {
    auto data = std::make_shared<Data::ShelterObjectData>();
    data->SetObjectId(objectId);
    data->SetObjectType(objectType);
    data->SetCatalogId(catalogId);
    const Engine::Scene::Transform& placement = transform();
    data->SetPosition(placement.Position());
    data->SetRotation(NormalizedDegrees(placement.Rotation()));
    data->SetState(GetCurrentState());
    return data;
}

bool ShelterObject::CanInteract(const Engine::Scene::GameObject& player) const {
    if (!isInteractable) {
        return false;
    }
    const Engine::Vector3 offset = player.transform().Position() - transform().Position();
    return offset.Magnitude() <= interactionDistance;
}

void ShelterObject::ApplyState(const std::string&) {}

std::string ShelterObject::GetCurrentState() const {
    return {};
}

void ShelterObject::Interact(Engine::Scene::GameObject&) {
    Engine::Console::Log("[ShelterObject] Взаимодействие с объектом: " + catalogId);
}

}  // namespace Shelter
