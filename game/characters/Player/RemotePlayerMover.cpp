/*
 * Turns server positions and velocities for a remote character into a direction, a current target
 * and, when the gap is too large, a jump. Positions enter through SetTargetPosition or
 * SyncPosition, wait in positionBuffer under their arrival time, and ProcessJitterBuffer promotes
 * them to currentTarget. Update runs that promotion before UpdateDirection, so the direction is
 * measured against the latest released target. GetTransformVelocity is a separate read path with
 * its own once-per-frame sample.
 */
#include "game/characters/Player/RemotePlayerMover.h"

#include "engine/time/Time.h"
#include "game/characters/interfaces/IEntity.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

namespace Characters::Player {

namespace {

constexpr const char* TAG = "RemotePlayerMover";
// Compared with squared lengths, which spares a square root: 0.001 corresponds to a length of
// about 0.032, and shorter vectors count as standing still.
constexpr float MIN_SQUARED = 0.001f;

float Now() {
    return Engine::Time::Time::RealtimeSinceStartup();
}

}  // namespace

RemotePlayerMover::RemotePlayerMover(Interfaces::IEntity& owner,
                                     std::optional<Configs::ClientInterpolationConfig> settings)
    : character(&owner),
      config(settings.value_or(Configs::ClientInterpolationConfig{})),
      lastPosition(owner.Position()) {}

void RemotePlayerMover::Teleport(Engine::Vector2 position) {
    // Waiting snapshots date from before the jump; left in the buffer, they would become targets
    // again afterwards.
    positionBuffer.Clear();
    currentTarget = position;
    character->SetPosition(position);
    ++teleportCount;
}

void RemotePlayerMover::SetTargetPosition(Engine::Vector2 position, float speed) {
    const float now = Now();
    if (!positionBuffer.IsEmpty()) {
        // Measures the oldest waiting snapshot, not the new position, so it tells how long the
        // buffer has gone undrained.
        const float age = now - positionBuffer.Peek().Timestamp;
        if (age > config.teleportThreshold) {
            Teleport(position);
            Logging::Logger::Warning(
                Utils::Format("Обнаружены очень устаревшие данные ({0:F2}s), телепортация", age), TAG);
            return;
        }
        if (age > config.maxBufferAge) {
            // Empties a stale queue so that the new position does not wait behind outdated ones.
            positionBuffer.Clear();
        }
    }
    positionBuffer.Enqueue(PositionSnapshot(position, now, speed));
    if (!currentTarget && !positionBuffer.IsEmpty()) {
        ProcessJitterBuffer();
        isMoving = true;
    }
}

void RemotePlayerMover::SyncPosition(Engine::Vector2 position) {
    const float distance = (character->Position() - position).Magnitude();
    if (distance > config.teleportDistance) {
        Teleport(position);
        Logging::Logger::Warning(
            Utils::Format("Телепортация при синхронизации (дистанция: {0:F2})", distance), TAG);
    } else if (distance > config.correctDistance || distance > config.ignoreDistance) {
        SetTargetPosition(position, 0.0f);
    }
}

void RemotePlayerMover::SetServerVelocity(Engine::Vector2 velocity) {
    serverVelocity = velocity;
    direction = velocity.SqrMagnitude() > MIN_SQUARED ? velocity : Engine::Vector2{};
}

void RemotePlayerMover::ProcessJitterBuffer() {
    const float now = Now();
    // Several snapshots may ripen in one call, and the last one released wins. With a maximum age
    // of 1.0, a delay of 0.1 and now at 10.0, a snapshot from 8.5 is discarded, one from 9.8
    // becomes the target, and one from 9.95 stops the loop because it is later than 9.9.
    while (!positionBuffer.IsEmpty()) {
        const PositionSnapshot oldest = positionBuffer.Peek();
        if (now - oldest.Timestamp > config.maxBufferAge) {
            positionBuffer.Dequeue();
        } else if (oldest.Timestamp <= now - config.jitterBufferDelay) {
            positionBuffer.Dequeue();
            currentTarget = oldest.Position;
            currentTargetSpeed = oldest.Speed;
        } else {
            break;
        }
    }
}

void RemotePlayerMover::UpdateDirection() {
    if (currentTarget) {
        direction = *currentTarget - character->Position();
        if (HasReachedTarget()) {
            ResetTarget();
        }
    } else if (serverVelocity.SqrMagnitude() < MIN_SQUARED) {
        direction = {};
    }
}

bool RemotePlayerMover::HasReachedTarget() const {
    return currentTarget &&
           (*currentTarget - character->Position()).Magnitude() <= config.minDistanceToTarget;
}

void RemotePlayerMover::ResetTarget() {
    currentTarget.reset();
    // While the server still reports movement the direction is kept, so reaching a target between
    // two snapshots does not blank it.
    if (serverVelocity.SqrMagnitude() < MIN_SQUARED) {
        direction = {};
    }
}

void RemotePlayerMover::Update(float /*deltaTime*/) {
    ProcessJitterBuffer();
    UpdateDirection();
}

Engine::Vector2 RemotePlayerMover::GetTransformVelocity() {
    if (serverVelocity.SqrMagnitude() > MIN_SQUARED) {
        return serverVelocity.Normalized();
    }
    if (direction.SqrMagnitude() > MIN_SQUARED) {
        return direction.Normalized();
    }
    const std::int64_t frame = Engine::Time::Time::FrameCount();
    // A second sample in the same frame would compare the position with itself and report no
    // movement, so the stored result is reused. The initial frame of -1 lets the first call
    // sample.
    if (frame != movementSampledFrame) {
        const Engine::Vector2 position = character->Position();
        lastMovement = position - lastPosition;
        lastPosition = position;
        movementSampledFrame = frame;
    }
    return lastMovement.SqrMagnitude() > MIN_SQUARED ? lastMovement.Normalized() : Engine::Vector2{};
}

void RemotePlayerMover::Dispose() {
    positionBuffer.Clear();
    currentTarget.reset();
    direction = {};
    serverVelocity = {};
    isMoving = false;
    isRunning = false;
}

}  // namespace Characters::Player
