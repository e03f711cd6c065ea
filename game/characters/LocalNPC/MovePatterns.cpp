/*
 * Moves or turns a non-player character by one of several patterns built on MovePattern. Update
 * works toward a followed entity, a fixed point or a point from a queue, and StepToward turns that
 * target into a direction and a new position; NoMovePattern only turns. NextTarget cycles the
 * queued points, and lastPosition lets GetTransformVelocity report the movement.
 */
#include "game/characters/LocalNPC/MovePatterns.h"

#include "game/characters/interfaces/IEntity.h"
#include "game/characters/interfaces/IMovableEntity.h"

#include <algorithm>
#include <stdexcept>

namespace Characters::LocalNPC::BehaviorsAI::Move {

namespace {

// Patterns need both interfaces on one object; an IMovableEntity that is not also an IEntity makes
// the pattern's constructor throw.
Interfaces::IEntity& EntityOf(Interfaces::IMovableEntity& movable) {
    auto* entity = dynamic_cast<Interfaces::IEntity*>(&movable);
    if (entity == nullptr) {
        throw std::invalid_argument("movable");
    }
    return *entity;
}

}  // namespace

MovePattern::MovePattern(Interfaces::IMovableEntity& character)
    : movable(character), entity(EntityOf(character)), lastPosition(entity.Position()) {}

Engine::Vector2 MovePattern::Position() const {
    return entity.Position();
}

// Gives the displacement since lastPosition, not a speed per second, with each axis limited on its
// own: a move of (3, -0.2) comes out as (1, -0.2).
Engine::Vector2 MovePattern::GetTransformVelocity() {
    const Engine::Vector2 moved = Position() - lastPosition;
    return {std::clamp(moved.x, -1.0f, 1.0f), std::clamp(moved.y, -1.0f, 1.0f)};
}

// Sets direction even when walk is false, so a character that has arrived keeps facing the target.
// The direction keeps its full length and only the step is normalized: for a target at offset (3,
// 4), a speed of 2 and a deltaTime of 0.5, the step is (0.6, 0.8).
void MovePattern::StepToward(Engine::Vector2 target, bool walk, float deltaTime) {
    direction = target - Position();
    if (!walk) {
        return;
    }
    const Engine::Vector2 next = Position() + direction.Normalized() * (movable.WalkingSpeed() * deltaTime);
    entity.SetPosition(next);
    entity.MoveBody(next);
}

// Rotates the queue so the route repeats: with A current and B, C queued, B becomes current and C,
// A remain. A lone point is queued and taken straight back.
void MovePattern::NextTarget() {
    if (!IsNone(currentTarget)) {
        targetPoints.push_back(currentTarget);
    }
    if (!targetPoints.empty()) {
        currentTarget = targetPoints.front();
        targetPoints.pop_front();
    }
}

void MovePattern::FillTargetPoints(std::mt19937& random, int minBorder) {
    targetPoints.clear();
    // Both ends of these integer distributions are inclusive, hence the - 1 on the upper bounds;
    // minBorder must not exceed the upper bound of the offset.
    std::uniform_int_distribution<int> count(RoamingPattern::MIN_POINTS_COUNT,
                                             RoamingPattern::MAX_POINTS_COUNT - 1);
    std::uniform_int_distribution<int> offset(minBorder, RoamingPattern::MAX_POSITION_BORDER - 1);
    std::bernoulli_distribution negative(0.5);
    const Engine::Vector2 origin = Position();
    // The bound is drawn afresh before each addition, so fewer points are likelier.
    for (int added = 0; added < count(random); ++added) {
        const float dx = static_cast<float>(offset(random)) * (negative(random) ? -1.0f : 1.0f);
        const float dy = static_cast<float>(offset(random)) * (negative(random) ? -1.0f : 1.0f);
        targetPoints.push_back(origin + Engine::Vector2{dx, dy});
    }
}

FollowTargetPattern::FollowTargetPattern(Interfaces::IMovableEntity& character, Interfaces::IEntity* followed)
    : MovePattern(character), target(followed) {}

void FollowTargetPattern::Update(float deltaTime) {
    // Taken before the early return, so a halted pattern does not keep reporting its last step as
    // movement.
    lastPosition = Position();
    if (!isMoving || target == nullptr) {
        return;
    }
    const Engine::Vector2 goal = target->Position();
    StepToward(goal, Engine::Vector2::Distance(goal, Position()) > MIN_DISTANCE_TO_TARGET, deltaTime);
}

MoveToPattern::MoveToPattern(Interfaces::IMovableEntity& character, Engine::Vector2 goal)
    : MovePattern(character), point(goal) {}

void MoveToPattern::Update(float deltaTime) {
    lastPosition = Position();
    if (!isMoving || IsNone(point)) {
        return;
    }
    StepToward(point, Engine::Vector2::Distance(point, Position()) > MIN_DISTANCE_TO_TARGET, deltaTime);
}

PointByPointPattern::PointByPointPattern(Interfaces::IMovableEntity& character,
                                         const std::vector<Engine::Vector2>& points)
    : MovePattern(character) {
    if (points.empty()) {
        throw std::invalid_argument("points");
    }
    targetPoints.assign(points.begin(), points.end());
    currentTarget = targetPoints.front();
    targetPoints.pop_front();
}

void PointByPointPattern::Update(float deltaTime) {
    if (!isMoving) {
        return;
    }
    lastPosition = Position();
    if (IsNone(currentTarget)) {
        return;
    }
    direction = currentTarget - Position();
    // Arrival only switches the target; walking toward the new one starts with the next Update.
    if (direction.Magnitude() <= MIN_DISTANCE_TO_TARGET) {
        NextTarget();
        return;
    }
    StepToward(currentTarget, true, deltaTime);
}

RoamingPattern::RoamingPattern(Interfaces::IMovableEntity& character, std::mt19937& source)
    : MovePattern(character), random(source) {}

void RoamingPattern::StartMove() {
    FillTargetPoints(random, MIN_POSITION_BORDER);
    MovePattern::StartMove();
}

void RoamingPattern::Update(float deltaTime) {
    if (!isMoving) {
        return;
    }
    lastPosition = Position();
    direction = currentTarget - Position();
    if (direction.Magnitude() <= MIN_DISTANCE_TO_TARGET) {
        NextTarget();
        return;
    }
    StepToward(currentTarget, true, deltaTime);
}

NoMovePattern::NoMovePattern(Interfaces::IMovableEntity& character, std::mt19937& source)
    : MovePattern(character), random(source) {}

void NoMovePattern::StartMove() {
    FillTargetPoints(random, MIN_POSITION_BORDER);
    MovePattern::StartMove();
}

// StepToward is not called here: the points serve only as directions to face, each for a random
// wait. The timer runs even while isMoving is false, so the first switch after a long halt can
// come at once.
void NoMovePattern::Update(float deltaTime) {
    timer += deltaTime;
    if (!IsNone(currentTarget)) {
        direction = currentTarget - Position();
    }
    if (isMoving && timer > waitTime) {
        SwitchDirection();
    }
}

Engine::Vector2 NoMovePattern::GetDirection() {
    return IsNone(currentTarget) ? Engine::Vector2{} : (currentTarget - Position()).Normalized();
}

void NoMovePattern::SwitchDirection() {
    NextTarget();
    timer = 0.0f;
    std::uniform_real_distribution<float> wait(MIN_TIME_FOR_WAITING, MAX_TIME_FOR_WAITING);
    waitTime = wait(random);
}

}  // namespace Characters::LocalNPC::BehaviorsAI::Move
