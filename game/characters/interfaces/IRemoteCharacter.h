#pragma once
#include "engine/core/Math.h"
#include "game/characters/interfaces/WeaponTypes.h"

namespace Inventory {
class InventoryController;
}

namespace Interfaces {

// A character that copies another player of the match: its position and action flags follow the
// server. Main thread only.
class IRemoteCharacter {
public:
    virtual ~IRemoteCharacter() = default;

    // Buffers a timed target position (world units) with its speed.
    virtual void SetTargetPosition(Engine::Vector2 position, float speed) = 0;
    virtual void SetRunning(bool isRunning) = 0;
    // A world snapshot's view of the player; health and weaponType are carried, not required to be used.
    virtual void SyncState(Engine::Vector2 position, float health, Common::Items::WeaponTypes weaponType,
                           bool isRunning, bool isAttacking, bool isUsing, bool isWorking) = 0;
    // The copy's inventory (never initialized: a remote copy draws no equipment); null without one.
    virtual Inventory::InventoryController* Inventory() { return nullptr; }
};

}  // namespace Interfaces
