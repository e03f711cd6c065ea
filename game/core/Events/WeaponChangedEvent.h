#pragma once
#include "game/characters/interfaces/WeaponTypes.h"

namespace Events {

// Part of the event vocabulary; not published at present.
struct WeaponChangedEvent {
    Common::Items::WeaponTypes WeaponType = Common::Items::WeaponTypes::None;
};

}  // namespace Events
