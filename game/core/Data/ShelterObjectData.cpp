/*
 * Stamps shelter records with ids and times; UpdateState changes the state and its time together,
 * while the plain setters leave lastModified alone.
 */
#include "game/core/Data/ShelterObjectData.h"

#include "engine/core/Uuid.h"

#include <array>
#include <cstdint>

namespace Data {

// lastModified copies placedAt, so placedAt must stay declared first.
ShelterObjectData::ShelterObjectData()
    : objectId(NewGuid()), placedAt(std::chrono::system_clock::now()), lastModified(placedAt) {}

void ShelterObjectData::UpdateState(std::string newState) {
    state = std::move(newState);
    lastModified = std::chrono::system_clock::now();
}

std::string ShelterObjectData::NewGuid() {
    return Engine::Uuid::NewV4();
}

}  // namespace Data
