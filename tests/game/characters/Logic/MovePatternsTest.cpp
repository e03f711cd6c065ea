/*
 * Steps the move patterns by hand and checks where the character ends up, which way it heads and
 * what motion is reported. A pattern moves the character only between StartMove and StopMove, by
 * walking speed times frame time, so a 0.1 s frame at 2 units a second is a step of 0.2. Patterns
 * with random choices share one seeded generator and are checked by range.
 */
#include "game/characters/LocalNPC/MovePatterns.h"

#include "tests/game/characters/Logic/CharacterFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CharactersTest {
namespace {

using namespace Characters::LocalNPC::BehaviorsAI::Move;

class MovePatternsFixture : public ::testing::Test {
protected:
    // Frames of 0.1 s; the character walks 2 units per second.
    template <typename Pattern>
    void Run(Pattern& pattern, int frames) {
        for (int i = 0; i < frames; ++i) {
            pattern.Update(0.1f);
        }
    }
    Engine::Time::ManualClock clock;
    FakeCharacter npc{clock};
    FakeCharacter target{clock};
    // The fixed seed makes the random choices repeat from run to run.
    std::mt19937 random{12345};
};

TEST_F(MovePatternsFixture, FollowWalksOnlyWhileTheTargetIsBeyondFive) {
    FollowTargetPattern follow(npc, &target);
    follow.StartMove();
    target.position = {4.9f, 0.0f};
    follow.Update(0.1f);
    EXPECT_EQ(npc.position, Vector2{});
    target.position = {5.1f, 0.0f};
    follow.Update(0.1f);
    EXPECT_NEAR(npc.position.x, 0.2f, 1e-5f);
    // The reported velocity is the distance of the last step, 0.2, not the speed of 2 units a
    // second.
    EXPECT_NEAR(follow.GetTransformVelocity().x, 0.2f, 1e-5f);
    EXPECT_EQ(follow.GetDirection(), (Vector2{1.0f, 0.0f}));
}

TEST_F(MovePatternsFixture, MoveToWithoutAPointStandsUntilGivenOne) {
    MoveToPattern moveTo(npc);
    moveTo.StartMove();
    Run(moveTo, 5);
    EXPECT_EQ(npc.position, Vector2{});
    moveTo.MoveTo({0.0f, 3.0f});
    // Thirty frames could cover 6 units, so the pattern must stop by itself. At 2.4 the point is
    // still 0.6 away; one more step reaches 2.6, which is within 0.5.
    Run(moveTo, 30);
    EXPECT_NEAR(npc.position.y, 2.6f, 0.21f);  // stops within 0.5 of the point
    EXPECT_LE(3.0f - npc.position.y, MoveToPattern::MIN_DISTANCE_TO_TARGET + 1e-5f);
}

TEST_F(MovePatternsFixture, PointByPointPatrolsThePointsInACycle) {
    const Vector2 a{1, 0}, b{1, 1}, c{0, 1};
    PointByPointPattern patrol(npc, {a, b, c});
    patrol.StartMove();
    std::vector<Vector2> visited{patrol.CurrentTarget()};
    // Five entries are needed to see the cycle wrap from c to a and on to b. The limit of 400
    // frames, 20 s, ends the loop if the patrol gets stuck.
    for (int i = 0; i < 400 && visited.size() < 5; ++i) {
        patrol.Update(0.05f);
        if (!(patrol.CurrentTarget() == visited.back())) {
            visited.push_back(patrol.CurrentTarget());
        }
    }
    EXPECT_EQ(visited, (std::vector<Vector2>{a, b, c, a, b}));
    EXPECT_THROW(PointByPointPattern(npc, {}), std::invalid_argument);
}

TEST_F(MovePatternsFixture, RoamingWalksToTheOriginFirstAmongSevenToFourteenPointsNearby) {
    npc.position = {20.0f, -20.0f};
    RoamingPattern roaming(npc, random);
    roaming.StartMove();
    const auto points = roaming.TargetPoints();
    EXPECT_GE(points.size(), 7u);
    EXPECT_LE(points.size(), 14u);
    for (const auto& point : points) {
        // Each axis is offset by a whole number from 3 to 9 either way, so x lies in 11 to 17 or
        // 23 to 29.
        for (const float offset : {std::fabs(point.x - 20.0f), std::fabs(point.y + 20.0f)}) {
            EXPECT_GE(offset, 3.0f);
            EXPECT_LE(offset, 9.0f);
            EXPECT_EQ(offset, std::floor(offset));
        }
    }
    roaming.Update(0.1f);
    // The first walk heads for (0, 0), not for one of the chosen points.
    const Vector2 toOrigin = Vector2{-20.0f, 20.0f}.Normalized();
    EXPECT_NEAR(roaming.GetDirection().x, toOrigin.x, 1e-5f);
    EXPECT_NEAR(roaming.GetDirection().y, toOrigin.y, 1e-5f);
}

TEST_F(MovePatternsFixture, NoMoveTurnsButNeverMovesAndReportsNoMotion) {
    npc.position = {2.0f, 2.0f};
    NoMovePattern still(npc, random);
    still.StartMove();
    EXPECT_EQ(still.GetDirection(), Vector2{});  // no target yet
    Run(still, 19);                              // 1.9 s: not yet past the first wait of 2 s
    EXPECT_EQ(still.CurrentTarget(), Vector2{});
    // Now 2.1 s have passed, so the first wait is over and a target and a new wait have been
    // chosen.
    Run(still, 2);
    EXPECT_NE(still.CurrentTarget(), Vector2{});
    EXPECT_NEAR(still.GetDirection().Magnitude(), 1.0f, 1e-5f);
    EXPECT_GE(still.CurrentWait(), 1.0f);
    EXPECT_LE(still.CurrentWait(), 4.0f);
    Run(still, 100);
    EXPECT_EQ(npc.position, (Vector2{2.0f, 2.0f}));
    EXPECT_EQ(still.GetTransformVelocity(), Vector2{});
}

TEST_F(MovePatternsFixture, AStoppedPatternTakesNoStep) {
    MoveToPattern moveTo(npc, {5.0f, 0.0f});
    // Updates before StartMove are ignored, so only the single one between start and stop adds its
    // 0.2.
    Run(moveTo, 3);
    EXPECT_EQ(npc.position, Vector2{});
    moveTo.StartMove();
    moveTo.Update(0.1f);
    moveTo.StopMove();
    Run(moveTo, 3);
    EXPECT_NEAR(npc.position.x, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace CharactersTest
