#pragma once

namespace Interfaces {

class IMover;

// A character that walks and runs. Speeds in world units per second.
class IMovableEntity {
public:
    virtual ~IMovableEntity() = default;
    virtual float WalkingSpeed() const = 0;
    virtual float RunningSpeed() const = 0;
    // Null while the character has no mover yet.
    virtual IMover* GetMover() = 0;
};

}  // namespace Interfaces
