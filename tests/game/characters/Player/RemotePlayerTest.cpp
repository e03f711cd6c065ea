/*
 * Checks how a remote player's copy follows the positions it is sent, and the ring buffer type on
 * its own. Position updates start a blend from where the copy stands to the new place, while state
 * snapshots are judged by their distance from the copy. The fixture loads the configuration,
 * prepares the scene and spawns an injected copy at the origin, in that order; the tests then hand
 * it data and run frames of 1/60 s. With the fixture's delay of 0.1 s a blend takes six frames,
 * which explains most of the waiting times below.
 */
#include "game/characters/Player/RemotePlayerController.h"

#include "engine/time/Time.h"
#include "game/characters/Common/CircularBuffer.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "tests/game/characters/Player/PlayerScene.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace CharactersTest {
namespace {

using Characters::Player::RemotePlayerController;
using Engine::Vector2;
using Network::Data::PlayerPositionUpdate;

// Eleven items go into ten places, so 1 is overwritten: the count stays at 10, Dequeue gives 2 and
// Peek then shows 3. On an empty ring Peek gives the default value, whereas Dequeue throws.
TEST(CircularBuffer, OverwritesItsOldestItemWhenFullAndRefusesToDequeueWhenEmpty) {
    EXPECT_THROW(Common::CircularBuffer<int>(0), std::invalid_argument);
    Common::CircularBuffer<int> ring(10);
    EXPECT_EQ(ring.Peek(), 0);
    // Caught by hand instead of with EXPECT_THROW because the message is checked too.
    try {
        ring.Dequeue();
        FAIL() << "an empty ring gave an item";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Buffer is empty");
    }
    for (int i = 1; i <= 11; ++i) {
        ring.Enqueue(i);
    }
    EXPECT_TRUE(ring.IsFull());
    EXPECT_EQ(ring.Count(), 10);
    EXPECT_EQ(ring.Dequeue(), 2);
    EXPECT_EQ(ring.Peek(), 3);
    ring.Clear();
    EXPECT_TRUE(ring.IsEmpty());
}

// Leaving out the velocity gives zero, the case in which the copy has to take its facing from its
// own blend.
PlayerPositionUpdate Update(Vector2 position, Vector2 velocity = {}) {
    PlayerPositionUpdate update;
    update.user_id = "other";
    update.position = position;
    update.velocity = velocity;
    return update;
}

// A remote copy made from the player template as the spawner makes one, at the origin.
class RemotePlayer : public ::testing::Test {
protected:
    // The configuration text has to be loaded before the copy is spawned. AppConfigText is virtual
    // and is called here, not in a constructor, so a derived fixture's override takes effect.
    void SetUp() override {
        auto config = LoadedConfig(R"({"playerWalkingSpeed": 3, "playerRunningSpeed": 5.5})");
        config->LoadAppConfig(AppConfigText());
        PreparePlayerScene(harness, config);
        remote = Spawn(true);
        ASSERT_NE(remote, nullptr);
    }
    void TearDown() override { TearDownPlayerScene(harness); }

    virtual std::string AppConfigText() const {
        return R"({"network": {"interpolationDelay": 0.1}, "clientInterpolation": {}})";
    }

    // With inject false the components never receive the project's services, which is how a copy
    // without configuration is made. Gives null when the template cannot be instantiated.
    RemotePlayerController* Spawn(bool inject) {
        auto* object = harness.Scenes().Instantiate(Characters::PLAYER_TEMPLATE_NAME, Engine::Vector3{});
        if (object == nullptr) {
            return nullptr;
        }
        if (inject) {
            for (auto* component : object->GetComponentsInChildren<Engine::Scene::Component>(true)) {
                component->Inject(harness.Project());
            }
        }
        Characters::SetPlayerControllersEnabled(*object, false, true);
        return object->GetComponent<RemotePlayerController>();
    }
    // Frames of 1/60 s.
    void Run(double seconds) { harness.Step(static_cast<int>(seconds * 60.0 + 0.5)); }
    float LayerFloat(const char* name) {
        return remote->CharacterView()->AnimationViews().front()->Animator()->GetFloat(name);
    }

    TestSupport::FrameHarness harness{PlayerSceneHooks()};
    RemotePlayerController* remote = nullptr;
};

// Both calls arrive before the copy has run a frame, so the data must be kept until it starts. The
// snapshot half a unit away must not win over the update: after 18 frames the copy stands at 1,
// not at 0.5.
TEST_F(RemotePlayer, AnUpdateInItsSpawnFrameIsAppliedAtItsFirstFrame) {
    PlayerPositionUpdate running = Update({1.0f, 0.0f}, {3.0f, 0.0f});
    running.is_running = true;
    remote->OnPositionUpdate(running);  // before its start
    remote->SyncState({0.5f, 0.0f}, 100.0f, Common::Items::WeaponTypes::None, true, false, false, false);
    Run(0.3);
    EXPECT_NEAR(remote->Position().x, 1.0f, 1e-4f);
    ASSERT_NE(remote->StateMachine(), nullptr);
    EXPECT_TRUE(remote->StateMachine()->Data().IsRunning);
}

// Three of six frames bring the copy to about 0.5. A linear blend from there to 2 reaches about
// 0.75 in its first frame; restarting from the origin would give about 0.33 and jumping to the old
// target first would give more than 1, and the two bounds rule out both.
TEST_F(RemotePlayer, ASecondUpdateInTheMiddleOfABlendStartsFromWhereTheCopyStands) {
    Run(0.1);
    remote->OnPositionUpdate(Update({1.0f, 0.0f}, {3.0f, 0.0f}));
    Run(0.05);
    const float halfway = remote->Position().x;
    EXPECT_NEAR(halfway, 0.5f, 0.1f);
    remote->OnPositionUpdate(Update({2.0f, 0.0f}, {3.0f, 0.0f}));
    harness.Step(1);
    EXPECT_GT(remote->Position().x, halfway);
    EXPECT_LT(remote->Position().x, 1.0f);
    Run(0.2);
    EXPECT_NEAR(remote->Position().x, 2.0f, 1e-4f);
}

// Moving up without a server velocity (the copy's own blend gives its facing): the state machine and
// the layers, which ask the mover within the same frame, both read the vertical axis.
TEST_F(RemotePlayer, FacesTheWayItIsBlendedWhenTheServerSendsNoVelocity) {
    Run(0.1);
    remote->OnPositionUpdate(Update({0.0f, 1.0f}));
    // Three frames end in the middle of the six-frame blend, so the copy is still moving when its
    // facing is read.
    harness.Step(3);
    EXPECT_NEAR(remote->StateMachine()->Data().YInput(), 1.0f, 1e-4f);
    EXPECT_NEAR(remote->StateMachine()->Data().XInput(), 0.0f, 1e-4f);
    EXPECT_NEAR(LayerFloat("MovementY"), 1.0f, 1e-4f);
    Run(0.3);  // standing again, no velocity, no target: no facing
    EXPECT_EQ(remote->Mover()->GetTransformVelocity(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(remote->StateMachine()->Data().YInput(), 0.0f);
}

// Measured from the origin, 0.8 units is ignored, 1.5 is buffered as a target to face, and 6 moves
// the copy at once. The exact limits between these distances are not pinned down here.
TEST_F(RemotePlayer, SnapshotsIgnoreSmallDriftsTurnTowardMiddleOnesAndTeleportOnFarOnes) {
    Run(0.1);
    auto& mover = *remote->Mover();
    remote->SyncState({0.8f, 0.0f}, 100.0f, Common::Items::WeaponTypes::None, false, false, false, false);
    EXPECT_TRUE(mover.Buffer().IsEmpty());
    EXPECT_FALSE(mover.CurrentTarget());

    remote->SyncState({0.0f, 1.5f}, 100.0f, Common::Items::WeaponTypes::None, false, false, false, false);
    EXPECT_EQ(mover.Buffer().Count(), 1);
    Run(0.1);  // past the jitter delay: the target turns the copy, which stays where it is
    ASSERT_TRUE(mover.CurrentTarget());
    // The offset (0, 1.5) comes back as a unit direction, although the copy itself does not move.
    EXPECT_EQ(mover.GetTransformVelocity(), Vector2(0.0f, 1.0f));
    EXPECT_EQ(remote->Position(), Vector2(0.0f, 0.0f));

    remote->SyncState({6.0f, 0.0f}, 100.0f, Common::Items::WeaponTypes::None, false, false, false, false);
    // Checked without running a frame: the teleport happens inside the call, and it also drops
    // what was buffered.
    EXPECT_EQ(remote->Position(), Vector2(6.0f, 0.0f));
    EXPECT_TRUE(mover.Buffer().IsEmpty());
    EXPECT_EQ(mover.TeleportCount(), 1);
}

TEST_F(RemotePlayer, APositionAfterALongPauseTeleportsAndIsNotBuffered) {
    Run(0.1);
    auto& mover = *remote->Mover();
    mover.SetTargetPosition({1.0f, 0.0f}, 0.0f);
    mover.SetTargetPosition({1.2f, 0.0f}, 0.0f);  // both wait out the jitter delay
    // Makes sure there is something to discard, or the empty buffer further down would prove
    // nothing.
    ASSERT_EQ(mover.Buffer().Count(), 2);
    harness.Clock().Advance(3.5);  // no frame ran meanwhile
    mover.SetTargetPosition({3.0f, 1.0f}, 0.0f);
    EXPECT_EQ(remote->Position(), Vector2(3.0f, 1.0f));
    EXPECT_TRUE(mover.Buffer().IsEmpty());
    EXPECT_EQ(mover.TeleportCount(), 1);
}

// Calls are made both before and after the first frames, since the mover and the state machine
// stay null throughout. The snapshot at 9 units is farther than the 6 that teleports an injected
// copy, yet this one must stay at the origin.
TEST_F(RemotePlayer, WithoutAConfigurationServiceTheCopyStaysInertAndTakesUpdatesSafely) {
    RemotePlayerController* bare = Spawn(false);
    ASSERT_NE(bare, nullptr);
    bare->OnPositionUpdate(Update({1.0f, 0.0f}, {3.0f, 0.0f}));
    Run(0.1);
    bare->OnPositionUpdate(Update({2.0f, 0.0f}, {3.0f, 0.0f}));
    bare->SyncState({9.0f, 0.0f}, 100.0f, Common::Items::WeaponTypes::None, true, true, false, false);
    bare->SetRunning(true);
    Run(0.1);
    EXPECT_EQ(bare->Mover(), nullptr);
    EXPECT_EQ(bare->StateMachine(), nullptr);
    EXPECT_EQ(bare->Position(), Vector2(0.0f, 0.0f));
}

// The delay is text because it is pasted into the JSON as it stands.
struct DelayCase {
    std::string name;
    std::string delay;
};

// For "-0.5" the text becomes {"network": {"interpolationDelay": -0.5}}. GetParam is available
// here because SetUp, which asks for the text, runs after the parameter has been set.
class RemotePlayerBlendDelay : public RemotePlayer, public ::testing::WithParamInterface<DelayCase> {
    std::string AppConfigText() const override {
        return R"({"network": {"interpolationDelay": )" + GetParam().delay + "}}";
    }
};

// Dividing the elapsed time by a zero duration could give NaN or infinity, hence the finite check.
// One frame has to be enough to arrive and to end the blend.
TEST_P(RemotePlayerBlendDelay, ABlendWithoutAPositiveDurationPlacesTheCopyAtTheTarget) {
    Run(0.1);
    remote->OnPositionUpdate(Update({1.0f, 2.0f}, {3.0f, 0.0f}));
    harness.Step(1);
    EXPECT_TRUE(std::isfinite(remote->Position().x));
    EXPECT_EQ(remote->Position(), Vector2(1.0f, 2.0f));
    EXPECT_FALSE(remote->IsInterpolating());
}

// Test names may hold only letters, digits and underscores, so "-0.5" needs a separate name.
INSTANTIATE_TEST_SUITE_P(Configured, RemotePlayerBlendDelay,
                         ::testing::Values(DelayCase{"Zero", "0"}, DelayCase{"Negative", "-0.5"}),
                         TestSupport::ByName());

}  // namespace
}  // namespace CharactersTest
