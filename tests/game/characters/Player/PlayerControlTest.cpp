/*
 * Plays the real player template in a small scene, from virtual device to position, state,
 * animators and inventory. SetUp builds the wall, spawns the player and waits until its speeds are
 * loaded. Tests then queue key, mouse or stick values, which take effect only when the harness
 * steps frames, and check the outcome after a known stretch of game time. A queued key stays down
 * until its release is queued, so tests can hold several at once or swap them between two runs.
 */
#include "game/characters/Player/PlayerController.h"

#include "engine/input/Gamepad.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/render2d/Tilemap.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/characters/StateMachine/AnimStates.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Services/ConfigService.h"
#include "game/maps/Binding/LocationGameplayController.h"
#include "tests/game/characters/Player/PlayerScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace CharactersTest {
namespace {

using Characters::Player::PlayerController;
using Engine::Vector2;
using Engine::Input::InputSystem;
using Engine::Input::Key;
using Engine::Scene::GameObject;
using namespace Characters::StateMachine::AnimStates;

// A small map: the local player at the origin, a wall of the "collision" layer at x = 3 (its left
// face at 2.5), keyboard, mouse and gamepad as virtual devices.
class PlayerControl : public ::testing::Test {
protected:
    // The configuration and templates are registered first, because spawning instantiates the
    // template and injects from the same container.
    void SetUp() override {
        PreparePlayerScene(harness, LoadedConfig(R"({"playerWalkingSpeed": 2, "playerRunningSpeed": 4,
            "workingOnGroundAnimationDuration": 0.5, "usingAnimationDuration": 0.3})"));
        // The map's hidden "collision" tile layer: one column of cells, x 2.5 .. 3.5.
        auto& map = GameObject::Create("Map_test");
        auto& collision = GameObject::Create("collision", &map.transform());
        // Cell 2 covers x from 2 to 3; the shift of 0.5 moves it to 2.5 to 3.5, which puts the
        // wall's left face at 2.5.
        collision.transform().SetLocalPosition({0.5f, 0.0f, 0.0f});
        auto& cells = collision.AddComponent<Engine::Render::Tilemap>();
        const auto wallTile = std::make_shared<Engine::Render::Tile>();
        for (int y = -10; y < 10; ++y) {
            cells.SetTile({2, y, 0}, wallTile);
        }
        // One collider per tile: y runs from -10 to 9, which makes 20.
        ASSERT_EQ(Maps::LocationGameplayController::BuildCollisionColliders(map), 20);

        player = SpawnLocalPlayer(harness, Engine::Vector3{});
        ASSERT_NE(player, nullptr);
        harness.Step(3);  // start, configuration, speeds
        // A positive speed shows that the configuration has reached the player; the distances
        // checked in the tests depend on it.
        ASSERT_GT(player->WalkingSpeed(), 0.0f);
        Machine().SetTracing(true);
    }
    void TearDown() override { TearDownPlayerScene(harness); }

    Characters::StateMachine::CharacterStateMachine& Machine() { return *player->StateMachine(); }
    Vector2 Position() const { return player->Position(); }
    // This method shares its name with the key enum, so the parameter type is spelled in full.
    // Tests can still write Key::D, since a name before :: is never looked up as a function.
    void Key(Engine::Input::Key key, bool down) { keyboard.QueueKey(key, down); }
    // Runs frames for the given seconds of game time.
    void Run(double seconds) { harness.Step(static_cast<int>(seconds * 60.0 + 0.5)); }
    // The animator of every layer of the player: the body's, then each carried item's.
    std::vector<Engine::Anim::Animator*> Layers() {
        std::vector<Engine::Anim::Animator*> animators;
        for (auto* view : player->CharacterView()->AnimationViews()) {
            animators.push_back(view->Animator());
        }
        for (auto* item : player->Inventory()->ViewsForProcessing()) {
            for (auto* view : item->View()->AnimationViews()) {
                animators.push_back(view->Animator());
            }
        }
        return animators;
    }
    // Every layer has the bool set and faces the direction.
    void ExpectLayers(const char* parameter, Vector2 facing) {
        const auto layers = Layers();
        // An empty list would let the loop pass without checking anything. A failure here leaves
        // only this helper, and the calling test goes on.
        ASSERT_FALSE(layers.empty());
        for (auto* animator : layers) {
            EXPECT_TRUE(animator->GetBool(parameter)) << parameter;
            EXPECT_NEAR(animator->GetFloat("MovementX"), facing.x, 1e-4f);
            EXPECT_NEAR(animator->GetFloat("MovementY"), facing.y, 1e-4f);
        }
    }
    bool TraceHas(const std::string& line) const {
        const auto& trace = player->StateMachine()->Trace();
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    }

    // Must stay before the devices: members are initialised in order, and the harness brings the
    // fresh input system to which the devices are added.
    TestSupport::FrameHarness harness{PlayerSceneHooks()};
    Engine::Input::Keyboard& keyboard = InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    Engine::Input::Mouse& mouse = InputSystem::AddDevice<Engine::Input::Mouse>("Mouse");
    Engine::Input::Gamepad& gamepad = InputSystem::AddDevice<Engine::Input::Gamepad>("Gamepad");
    PlayerController* player = nullptr;
};

TEST_F(PlayerControl, WalksWithWasdArrowsAndTheStickAtUnitLength) {
    Key(Key::D, true);
    // Run(0.5) steps 30 frames; at a walking speed of 2 that is 1 unit. The margin of 0.08 allows
    // for a frame or two of delay, each worth about 0.03.
    Run(0.5);
    EXPECT_NEAR(Position().x, 1.0f, 0.08f);
    EXPECT_NEAR(Position().y, 0.0f, 1e-3f);
    EXPECT_TRUE(Machine().IsIn<WalkingAnimationState>());
    EXPECT_TRUE(TraceHas("Exit IdlingAnimationState"));
    EXPECT_TRUE(TraceHas("Enter WalkingAnimationState"));
    ExpectLayers("IsWalking", {1.0f, 0.0f});
    Key(Key::D, false);

    Key(Key::UpArrow, true);  // a diagonal of two keys has length 1
    Key(Key::LeftArrow, true);
    const Vector2 start = Position();
    Run(0.5);
    EXPECT_NEAR(Vector2::Distance(start, Position()), 1.0f, 0.08f);
    Key(Key::UpArrow, false);
    Key(Key::LeftArrow, false);
    Run(0.1);
    EXPECT_TRUE(Machine().IsIn<IdlingAnimationState>());
    const float diagonal = 1.0f / std::sqrt(2.0f);
    ExpectLayers("IsIdling", {-diagonal, diagonal});  // a stopped player keeps its facing

    const Vector2 before = Position();
    gamepad.QueueValue("leftStick", Vector2(0.08f, 0.0f));  // inside the dead zone
    Run(0.3);
    // Compared exactly, since a stick value inside the dead zone must not cause even a tiny drift.
    EXPECT_EQ(Position(), before);
    gamepad.QueueValue("leftStick", Vector2(0.0f, -1.0f));
    Run(0.5);
    EXPECT_NEAR(Position().y - before.y, -1.0f, 0.08f);
}

TEST_F(PlayerControl, RunsWhileRunIsHeldAndSlidesAlongAWallWithoutPassingIt) {
    Key(Key::LeftShift, true);
    Key(Key::D, true);
    Run(0.25);
    EXPECT_TRUE(Machine().IsIn<RunningAnimationState>());
    EXPECT_NEAR(Position().x, 1.0f, 0.1f);  // 4 units per second
    ExpectLayers("IsRunning", {1.0f, 0.0f});
    // At 4 units per second another second would carry the player to about x = 5, so the upper
    // bound holds only if the wall stops him.
    Run(1.0);
    EXPECT_LE(Position().x, 2.5f - 0.3f + 0.02f);  // stopped by the wall's face
    EXPECT_GT(Position().x, 2.0f);
    Key(Key::W, true);  // pushing into the wall while going up slides along it
    const float y = Position().y;
    Run(0.5);
    EXPECT_LE(Position().x, 2.5f - 0.3f + 0.02f);
    // Up and right together give about 2.8 units per second upwards, or 1.4 in this half second.
    // Asking for more than 0.8 leaves room for loss at the wall but still fails if the player
    // sticks to it.
    EXPECT_GT(Position().y - y, 0.8f);
}

TEST_F(PlayerControl, SwitchesWeaponsPicksOneUpAndFiresShotsThatExpire) {
    std::vector<Common::Items::WeaponTypes> changes;
    player->Inventory()->ChangeWeaponEvent().Add([&](auto type) { changes.push_back(type); });
    using W = Common::Items::WeaponTypes;
    // Each key is down for one frame and up for the next, so the two Digit4 entries count as
    // separate presses.
    for (const auto key : {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::Digit4}) {
        Key(key, true);
        harness.Step();
        Key(key, false);
        harness.Step();
    }
    // The first-weapon slot is empty: its key changes nothing; selecting again raises the event again.
    EXPECT_EQ(changes, (std::vector<W>{W::Melee, W::Pistol, W::Throw, W::Throw}));

    GameObject* pickup = harness.Scenes().Instantiate("WeaponPickup:G36Rifle", Engine::Vector3{0.5f, 0.0f});
    ASSERT_NE(pickup, nullptr);
    // The pickup lies within the player's reach; these frames let it become the current
    // interactable before the use key is pressed.
    harness.Step(2);
    ASSERT_NE(player->InteractableController()->CurrentInteractable(), nullptr);
    Key(Key::E, true);
    harness.Step();
    Key(Key::E, false);
    EXPECT_TRUE(Machine().Data().IsUsing);
    harness.Step();
    EXPECT_EQ(GameObject::Find("WeaponPickup:G36Rifle"), nullptr);
    EXPECT_EQ(player->InteractableController()->CurrentInteractable(), nullptr);
    // The rifle goes into the empty first slot and is selected at once, which also raises the
    // change event.
    ASSERT_NE(player->Inventory()->FirstWeapon, nullptr);
    EXPECT_EQ(player->Inventory()->CurrentWeapon, player->Inventory()->FirstWeapon);
    EXPECT_EQ(changes.back(), W::Rifle);
    Run(0.5);  // the using period ends; with a rifle the player idles as a rifleman
    EXPECT_TRUE(Machine().IsIn<IdlingRifleAnimationState>());
    ExpectLayers("IsIdlingRifle", {0.0f, 0.0f});

    mouse.QueueValue("leftButton", 1.0f);
    Run(0.5);
    EXPECT_TRUE(Machine().IsIn<AttackingAnimationState>());
    ExpectLayers("IsAttackingRifle", {0.0f, 0.0f});
    auto shots = Engine::Scene::Object::FindObjectsOfType<Characters::Player::BulletComponent>();
    // Half a second at 0.12 s per shot gives about four; the bounds allow one more or less, as
    // shots fall on whole frames.
    EXPECT_GE(shots.size(), 3u);  // 0.12 s between shots
    EXPECT_LE(shots.size(), 5u);
    mouse.QueueValue("leftButton", 0.0f);
    Run(2.0);
    EXPECT_TRUE(Engine::Scene::Object::FindObjectsOfType<Characters::Player::BulletComponent>().empty());
    EXPECT_FALSE(Machine().IsIn<AttackingAnimationState>());
}

TEST_F(PlayerControl, WorkingHoldsThePlayerForItsPeriod) {
    Key(Key::F, true);
    harness.Step();
    Key(Key::F, false);
    Key(Key::D, true);
    // Run(0.4) ends inside the working period of 0.5 s. The held D key may turn the player to the
    // right but must not move him.
    Run(0.4);
    EXPECT_TRUE(Machine().IsIn<WorkingOnGroundAnimationState>());
    EXPECT_NEAR(Position().x, 0.0f, 1e-3f);
    ExpectLayers("IsWorkingOnGround", {1.0f, 0.0f});
    // Now about 0.8 s have passed, so the period is over. D is still held, and the player walks on
    // without a new press.
    Run(0.4);
    EXPECT_FALSE(Machine().Data().IsWorking);
    EXPECT_TRUE(Machine().IsIn<WalkingAnimationState>());
    EXPECT_GT(Position().x, 0.1f);
}

TEST_F(PlayerControl, ACopyWhoseControllerStaysDisabledNeitherBindsItsInventoryNorPicksUp) {
    // Instantiated directly, without the injection and enabling that SpawnLocalPlayer adds, so its
    // controller stays disabled.
    GameObject* copy =
        harness.Scenes().Instantiate(Characters::PLAYER_TEMPLATE_NAME, Engine::Vector3{-3.0f, 0.0f});
    ASSERT_NE(copy, nullptr);
    auto* remote = copy->GetComponent<PlayerController>();
    harness.Step();
    EXPECT_FALSE(remote->Inventory()->IsInitialized());
    EXPECT_FALSE(remote->Input()->Movement().Enabled());

    GameObject* pickup = harness.Scenes().Instantiate("WeaponPickup:G36Rifle", Engine::Vector3{-3.0f, 0.0f});
    ASSERT_NE(pickup, nullptr);
    harness.Step(2);
    EXPECT_EQ(remote->InteractableController()->CurrentInteractable(), nullptr);
    Key(Key::D, true);  // the local player's keys do not reach the copy
    harness.Step(10);
    EXPECT_NEAR(remote->Position().x, -3.0f, 1e-4f);
    EXPECT_EQ(remote->Inventory()->FirstWeapon, nullptr);
}

// The sorting order of each layer object under the player whose name contains the layer's name.
std::optional<int> LayerOrderOf(PlayerController& player, const std::string& layer) {
    // Returns the first match by part of the name; when no name contains the layer, the result is
    // empty and must be checked before use.
    for (auto* sprites : player.gameObject().GetComponentsInChildren<Engine::Render::SpriteRenderer>(true)) {
        if (sprites->gameObject().Name().find(layer) != std::string::npos) {
            return sprites->SortingOrder();
        }
    }
    return std::nullopt;
}

TEST_F(PlayerControl, CarriedItemsAreDrawnOverTheBodyExceptWhenItFacesUp) {
    Key(Key::S, true);
    Run(0.2);
    const auto body = LayerOrderOf(*player, "Body");
    const auto pistol = LayerOrderOf(*player, "Pistol");
    const auto knife = LayerOrderOf(*player, "Knife");
    // Stops the test if a layer is missing, since the lines below dereference these results and
    // later lookups of the same layers.
    ASSERT_TRUE(body && pistol && knife);
    EXPECT_GT(*pistol, *body);
    EXPECT_GT(*knife, *body);
    Key(Key::S, false);

    Key(Key::W, true);
    Run(0.2);
    // The orders change with the facing, so they are looked up again after each turn and not taken
    // from the values above.
    EXPECT_LT(*LayerOrderOf(*player, "Pistol"), *LayerOrderOf(*player, "Body"));
    EXPECT_LT(*LayerOrderOf(*player, "Knife"), *LayerOrderOf(*player, "Body"));
    Key(Key::W, false);

    Key(Key::A, true);
    Run(0.2);
    EXPECT_GT(*LayerOrderOf(*player, "Pistol"), *LayerOrderOf(*player, "Body"));
}

}  // namespace
}  // namespace CharactersTest
