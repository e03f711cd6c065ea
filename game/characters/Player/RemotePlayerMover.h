#pragma once
#include "engine/core/Math.h"
#include "game/characters/Common/CircularBuffer.h"
#include "game/characters/interfaces/IMover.h"
#include "game/core/Configs/AppConfig.h"

#include <cstdint>
#include <optional>

namespace Interfaces {
class IEntity;
}

namespace Characters::Player {

// One buffered server position. Timestamp: real seconds since start-up when it was buffered.
struct PositionSnapshot {
    Engine::Vector2 Position;
    float Timestamp = 0.0f;
    float Speed = 0.0f;

    PositionSnapshot() = default;
    PositionSnapshot(Engine::Vector2 position, float timestamp, float speed)
        : Position(position), Timestamp(timestamp), Speed(speed) {}
};

// The facing and the snapshot corrections of a remote player's copy: a jitter buffer of timed
// positions, each of which becomes the current target once it is old enough. It moves the copy only
// when it teleports. Times are real seconds since start-up. Main thread only.
class RemotePlayerMover final : public Interfaces::IMover {
public:
    static constexpr int BUFFER_CAPACITY = 10;

    // Without a configuration section the built-in interpolation settings apply.
    RemotePlayerMover(Interfaces::IEntity& character,
                      std::optional<Configs::ClientInterpolationConfig> config);

    // Buffers a server position; a position that arrives while the oldest buffered one is older than
    // the teleport threshold teleports the copy instead.
    void SetTargetPosition(Engine::Vector2 position, float speed);
    // A world snapshot's position: ignored when close, buffered when off, teleported to when far off.
    void SyncPosition(Engine::Vector2 position);
    void SetServerVelocity(Engine::Vector2 velocity);
    void ProcessJitterBuffer();
    void UpdateDirection();
    bool HasReachedTarget() const;
    void ResetTarget();
    void SetRunning(bool running) { isRunning = running; }
    // Empties the buffer and forgets target, direction and velocity.
    void Dispose();

    void StartMove() override { isMoving = true; }
    void StopMove() override { isMoving = false; }
    // The jitter buffer, then the direction; the time is not used.
    void Update(float deltaTime) override;
    Engine::Vector2 GetDirection() override { return direction.Normalized(); }
    // The unit facing for the animation, or zero: the server velocity, else the direction toward the
    // target, else the copy's own movement over the last frame. Every ask within one frame answers
    // alike (the movement is sampled once per frame).
    Engine::Vector2 GetTransformVelocity() override;
    void OnDrawGizmos() override {}

    std::optional<Engine::Vector2> CurrentTarget() const { return currentTarget; }
    const Common::CircularBuffer<PositionSnapshot>& Buffer() const { return positionBuffer; }
    // How many times the copy was teleported; for tests and diagnostics.
    int TeleportCount() const { return teleportCount; }

private:
    void Teleport(Engine::Vector2 position);

    Interfaces::IEntity* character;
    Configs::ClientInterpolationConfig config;
    Common::CircularBuffer<PositionSnapshot> positionBuffer{BUFFER_CAPACITY};
    std::optional<Engine::Vector2> currentTarget;
    float currentTargetSpeed = 0.0f;
    Engine::Vector2 direction;
    Engine::Vector2 lastPosition;
    Engine::Vector2 lastMovement;
    std::int64_t movementSampledFrame = -1;
    Engine::Vector2 serverVelocity;
    bool isMoving = false;
    bool isRunning = false;
    int teleportCount = 0;
};

}  // namespace Characters::Player
