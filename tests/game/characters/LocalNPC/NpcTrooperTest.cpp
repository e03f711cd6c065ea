// Non-player troopers made from their template and driven by their move patterns, on a manual clock.
#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "game/characters/Animation/AnimationView.h"
#include "game/characters/Animation/AnimationViewRenderer.h"
#include "game/characters/LocalNPC/NpcPatrol.h"
#include "game/characters/LocalNPC/NpcTemplates.h"
#include "game/characters/LocalNPC/NpcTrooper.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/characters/StateMachine/BaseAnimationState.h"
#include "game/characters/StateMachine/CharacterStateMachine.h"
#include "game/core/Services/ConfigService.h"
#include "tests/game/characters/Player/PlayerScene.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Characters::LocalNPC::NpcPatrol;
using Characters::LocalNPC::NpcTrooper;
using Engine::Vector2;

// A test adds an NpcPatrol to the trooper only after Spawn, so each one decides whether the
// trooper can initialize on the first step.
class Troopers : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = std::make_shared<Services::ConfigService>();
        config->LoadGameConfig("{}");
        config->LoadAppConfig("{}");
        config->LoadPlayerConfig("{}");
        config->LoadMapsConfig("{}");
        // Four different speeds tell the two kinds apart: a trooper reading the plain human
        // entries would walk at 1 and run at 3 instead of 2 and 5.
        config->LoadEnemyConfig(
            R"({"enemyHumanWalkingSpeed": 1, "enemyHumanRunningSpeed": 3, "trooperWalkingSpeed": 2, "trooperRunningSpeed": 5})");
        CharactersTest::PreparePlayerScene(harness, config);
        Characters::LocalNPC::RegisterNpcTemplates(harness.Scenes());
    }
    void TearDown() override { CharactersTest::TearDownPlayerScene(harness); }

    // The template as a scene places it: instantiated, then injected.
    NpcTrooper& Spawn(Engine::Vector3 position) {
        auto* object = harness.Scenes().Instantiate(Characters::LocalNPC::TROOPER_TEMPLATE_NAME, position);
        EXPECT_NE(object, nullptr);
        // Injection is done by hand over the whole object tree, before the first Step gives the
        // components a frame.
        for (auto* component : object->GetComponentsInChildren<Engine::Scene::Component>(true)) {
            component->Inject(harness.Project());
        }
        return *object->GetComponent<NpcTrooper>();
    }
    // Call this only after the trooper has initialized, since StateMachine() is null until then.
    std::string State(NpcTrooper& trooper) { return trooper.StateMachine()->CurrentState().Name(); }

    TestSupport::FrameHarness harness{CharactersTest::PlayerSceneHooks()};
};

// With no NpcPatrol on the object the trooper never initializes. Three steps give exactly three
// "isInit" entries, so the report is repeated per frame and not made once.
TEST_F(Troopers, StayInertAndReportTheMissingInitializationEveryFrame) {
    Engine::ConsoleCapture console;
    NpcTrooper& trooper = Spawn({1.0f, 2.0f, 0.0f});
    harness.Step(3);
    EXPECT_FALSE(trooper.IsInitialized());
    EXPECT_EQ(trooper.StateMachine(), nullptr);
    EXPECT_EQ(console.Count("isInit"), 3u);
    EXPECT_FLOAT_EQ(trooper.Position().x, 1.0f);
}

TEST_F(Troopers, PatrolTheirPointsAtTheTrooperSpeedWalkingAndThenTurnBack) {
    NpcTrooper& trooper = Spawn({0.0f, 0.0f, 0.0f});
    // The points are set before the first Step, because initialization happens in that step.
    trooper.gameObject().AddComponent<NpcPatrol>().patrolPoints = {{3.0f, 0.0f}, {1.0f, 0.0f}};
    harness.Step();
    ASSERT_TRUE(trooper.IsInitialized());
    EXPECT_FLOAT_EQ(trooper.WalkingSpeed(), 2.0f) << "the trooper's speeds, not a plain human's";
    EXPECT_FLOAT_EQ(trooper.RunningSpeed(), 5.0f);

    // Two units covered leaves the trooper short of the first point at x = 3, so it must still be
    // walking right.
    harness.Step(60);  // one second of walking at 2 units a second
    EXPECT_NEAR(trooper.Position().x, 2.0f, 0.1f);
    EXPECT_NEAR(trooper.Position().y, 0.0f, 1e-4f);
    EXPECT_EQ(State(trooper), "WalkingAnimationState");
    for (auto* view : trooper.CharacterView()->AnimationViews()) {
        EXPECT_TRUE(view->Animator()->GetBool("IsWalking"));
        // The animator gets a direction of length 1, not the speed of 2.
        EXPECT_NEAR(view->Animator()->GetFloat("MovementX"), 1.0f, 1e-4f);
    }

    // Turning at 1.45 s means x is about 2.9. The remaining 0.55 s at 2 units a second walks back
    // 1.1, to about 1.8, still short of the second point at x = 1.
    harness.Step(60);  // reaches the first point near 1.45 s and walks back toward the second
    EXPECT_NEAR(trooper.Position().x, 1.8f, 0.15f);
    for (auto* view : trooper.CharacterView()->AnimationViews()) {
        EXPECT_NEAR(view->Animator()->GetFloat("MovementX"), -1.0f, 1e-4f);
    }
}

TEST_F(Troopers, WithoutPointsStandStillAndStayIdleWhileTurning) {
    NpcTrooper& trooper = Spawn({5.0f, 5.0f, 0.0f});
    // An NpcPatrol without points is enough for initialization, so a state machine exists for
    // State to read.
    trooper.gameObject().AddComponent<NpcPatrol>();
    harness.Step(300);  // five seconds: at least one turn
    EXPECT_FLOAT_EQ(trooper.Position().x, 5.0f);
    EXPECT_FLOAT_EQ(trooper.Position().y, 5.0f);
    EXPECT_EQ(State(trooper), "IdlingAnimationState");
}

}  // namespace
