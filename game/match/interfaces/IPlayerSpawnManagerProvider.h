#pragma once

namespace Network {
class PlayerSpawnManager;
}

namespace Interfaces {

// Finds the player spawn manager of the active scene for services that outlive scenes. Main thread.
class IPlayerSpawnManagerProvider {
public:
    virtual ~IPlayerSpawnManagerProvider() = default;

    // The scene's spawn manager, or null when the active scene has none.
    virtual Network::PlayerSpawnManager* Get() = 0;
    virtual bool IsAvailable() = 0;
};

}  // namespace Interfaces
