#pragma once
#include "game/characters/interfaces/IControllableCharacter.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/IMovableEntity.h"

namespace Interfaces {

// Every capability of a full character at once; declared for completeness, nothing requires it.
class ICharacter : public IEntity, public IMovableEntity, public IControllableCharacter {};

}  // namespace Interfaces
