#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

#ifndef NDEBUG
// A trigger sink is called inside the step. Taking a body out there would change the list of tracked
// bodies that the step walks after Box2D's part, so it fails before anything is touched.
TEST(PhysicsWorldDeathTest, BodyTakenOutWhileTheWorldStepsFailsAtTheCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Engine::Physics::PhysicsWorld world;
            b2BodyDef def;
            def.type = b2_dynamicBody;
            b2CircleShape circle;
            circle.m_radius = 1.0f;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.isSensor = true;
            fixture.userData.pointer = 1;
            world.Native().CreateBody(&def)->CreateFixture(&fixture);
            fixture.isSensor = false;
            fixture.userData.pointer = 2;
            b2Body* solid = world.Native().CreateBody(&def);
            solid->CreateFixture(&fixture);
            world.Track(solid, nullptr, true);
            world.SetTriggerSink(
                [&world, solid](bool, std::uintptr_t, std::uintptr_t) { world.Untrack(solid); });
            world.Step(0.02f);
        },
        "a body is destroyed while the physics world steps");
}
#endif

}  // namespace
