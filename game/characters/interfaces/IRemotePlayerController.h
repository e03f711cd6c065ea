#pragma once
#include "game/characters/interfaces/IRemoteCharacter.h"
#include "game/match/Protocol/Data/PlayerPositionUpdate.h"

namespace Interfaces {

// The remote side of a player object (the RemotePlayerController of the player template): the copy
// of another player, moved by the match layer. Implemented by a scene component; whoever spawns the
// player object enables or disables that component. Main thread only.
class IRemotePlayerController : public IRemoteCharacter {
public:
    // This player's entry of a delta update.
    virtual void OnPositionUpdate(const Network::Data::PlayerPositionUpdate& update) = 0;
};

}  // namespace Interfaces
