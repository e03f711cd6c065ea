#pragma once
#include "game/match/Protocol/Data/PlayerPositionUpdate.h"

namespace Interfaces {

// The local, human-controlled side of a player object (the PlayerController of the player template):
// the match layer hands it the server's authoritative entry for the local player so that it can
// reconcile its prediction. Implemented by a scene component; whoever spawns the player object
// enables or disables that component. Main thread only.
class ILocalPlayerController {
public:
    virtual ~ILocalPlayerController() = default;

    // The local player's entry of a delta update.
    virtual void OnServerUpdate(const Network::Data::PlayerPositionUpdate& update) = 0;
};

}  // namespace Interfaces
