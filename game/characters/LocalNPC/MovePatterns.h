#pragma once
#include "game/characters/interfaces/IMover.h"

#include <deque>
#include <random>
#include <vector>

namespace Interfaces {
class IEntity;
class IMovableEntity;
}  // namespace Interfaces

namespace Characters::LocalNPC::BehaviorsAI::Move {

// Shared by the five move patterns of a non-player human: the character (an IMovableEntity that is
// also an IEntity; it outlives the pattern), the facing, the moving flag, a queue of targets and the
// step toward the current target at the character's walking speed. Update is called by the owner once
// per frame with that frame's seconds. Main thread only.
class MovePattern : public Interfaces::IMover {
public:
    // std::invalid_argument when the movable is not also an entity.
    explicit MovePattern(Interfaces::IMovableEntity& movable);

    void StartMove() override { isMoving = true; }
    void StopMove() override { isMoving = false; }
    Engine::Vector2 GetDirection() override { return direction.Normalized(); }
    Engine::Vector2 GetTransformVelocity() override;
    void OnDrawGizmos() override {}

    bool IsMoving() const { return isMoving; }
    Engine::Vector2 CurrentTarget() const { return currentTarget; }
    const std::deque<Engine::Vector2>& TargetPoints() const { return targetPoints; }

protected:
    static bool IsNone(Engine::Vector2 point) { return point.SqrMagnitude() < 1e-10f; }
    Engine::Vector2 Position() const;
    // direction = target - position; walks one step toward it when allowed.
    void StepToward(Engine::Vector2 target, bool walk, float deltaTime);
    // The current target goes to the back of the queue (unless it is none), the next comes from the front.
    void NextTarget();
    // Empties the queue and fills it with 7 to 14 random points around the character, each axis offset
    // by a whole number in [minBorder, 10) with a random sign.
    void FillTargetPoints(std::mt19937& random, int minBorder);

    Interfaces::IMovableEntity& movable;
    Interfaces::IEntity& entity;
    Engine::Vector2 direction;
    Engine::Vector2 lastPosition;
    Engine::Vector2 currentTarget;
    std::deque<Engine::Vector2> targetPoints;
    bool isMoving = false;
};

// Walks toward a target entity while it is further than MIN_DISTANCE_TO_TARGET.
class FollowTargetPattern final : public MovePattern {
public:
    static constexpr float MIN_DISTANCE_TO_TARGET = 5.0f;
    // The target must outlive the pattern or be unset first.
    FollowTargetPattern(Interfaces::IMovableEntity& movable, Interfaces::IEntity* target);
    void Update(float deltaTime) override;
    void SetTarget(Interfaces::IEntity* newTarget) { target = newTarget; }
    void UnsetTarget() { target = nullptr; }

private:
    Interfaces::IEntity* target;
};

// Walks toward a fixed point while it is further than MIN_DISTANCE_TO_TARGET; (0, 0) means none.
class MoveToPattern final : public MovePattern {
public:
    static constexpr float MIN_DISTANCE_TO_TARGET = 0.5f;
    explicit MoveToPattern(Interfaces::IMovableEntity& movable, Engine::Vector2 point = {});
    void Update(float deltaTime) override;
    void MoveTo(Engine::Vector2 newTarget) { point = newTarget; }

private:
    Engine::Vector2 point;
};

// A cyclic patrol over the given points (at least one), in order.
class PointByPointPattern final : public MovePattern {
public:
    static constexpr float MIN_DISTANCE_TO_TARGET = 0.1f;
    // std::invalid_argument for an empty list.
    PointByPointPattern(Interfaces::IMovableEntity& movable, const std::vector<Engine::Vector2>& points);
    void Update(float deltaTime) override;
};

// Walks to the world origin first, then patrols random points around where it started.
class RoamingPattern final : public MovePattern {
public:
    static constexpr float MIN_DISTANCE_TO_TARGET = 0.1f;
    static constexpr int MIN_POINTS_COUNT = 7;
    static constexpr int MAX_POINTS_COUNT = 15;
    static constexpr int MIN_POSITION_BORDER = 3;
    static constexpr int MAX_POSITION_BORDER = 10;
    // The random source outlives the pattern.
    RoamingPattern(Interfaces::IMovableEntity& movable, std::mt19937& random);
    void StartMove() override;
    void Update(float deltaTime) override;

private:
    std::mt19937& random;
};

// Stands still and turns toward a new random point now and then.
class NoMovePattern final : public MovePattern {
public:
    static constexpr int MIN_DIRS_COUNT = 7;
    static constexpr int MAX_DIRS_COUNT = 15;
    static constexpr int MIN_POSITION_BORDER = 1;
    static constexpr int MAX_POSITION_BORDER = 10;
    static constexpr float MIN_TIME_FOR_WAITING = 1.0f;
    static constexpr float MAX_TIME_FOR_WAITING = 4.0f;
    static constexpr float FIRST_WAIT = 2.0f;
    NoMovePattern(Interfaces::IMovableEntity& movable, std::mt19937& random);
    void StartMove() override;
    void Update(float deltaTime) override;
    Engine::Vector2 GetDirection() override;
    Engine::Vector2 GetTransformVelocity() override { return {}; }
    float CurrentWait() const { return waitTime; }

private:
    void SwitchDirection();
    std::mt19937& random;
    float timer = 0.0f;
    float waitTime = FIRST_WAIT;
};

}  // namespace Characters::LocalNPC::BehaviorsAI::Move
