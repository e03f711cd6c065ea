/*
 * Checks how the camera rig reacts to spawn events, configuration and input by running the real
 * components inside a frame harness with a fake configuration store. A shared fixture binds the
 * bus and the store and builds small rigs, which the tests drive by publishing events, stepping
 * frames or updating the input system. Follow tests read the target from the follow camera, while
 * zoom tests read the pixels-per-unit value of the pixel camera. A rig is injected before it is
 * activated, and zooming has no effect until the store reports that it is loaded.
 */
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/VirtualStick.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/camera/CameraFollowController.h"
#include "game/camera/FollowCamera.h"
#include "game/camera/PixelPerfectCamera.h"
#include "game/camera/PixelPerfectCameraZoom.h"
#include "game/core/Configs/AppConfig.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/LocalPlayerDespawnedEvent.h"
#include "game/core/Events/PlayerSpawnedEvent.h"
#include "game/core/Services/IConfigService.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Engine::Scene::GameObject;
using Ui::Control::CameraFollowController;
using Ui::Control::FollowCamera;
using Ui::Control::PixelPerfectCamera;
using Ui::Control::PixelPerfectCameraZoom;

// A store whose AppConfig carries the given zoom settings; reports loaded only when told.
class FakeConfigService final : public Services::IConfigService {
public:
    std::shared_ptr<const Configs::GameConfig> GameConfig() const override { return nullptr; }
    std::shared_ptr<const Configs::EnemyConfig> EnemyConfig() const override { return nullptr; }
    std::shared_ptr<const Configs::AppConfig> AppConfig() const override { return app; }
    std::shared_ptr<const Configs::PlayerConfig> PlayerConfig() const override { return nullptr; }
    std::shared_ptr<const Configs::MapsConfig> MapsConfig() const override { return nullptr; }
    bool IsConfigLoaded() const override { return loaded; }
    void LoadGameConfig(std::string_view) override {}
    void LoadAppConfig(std::string_view) override {}
    void LoadEnemyConfig(std::string_view) override {}
    void LoadPlayerConfig(std::string_view) override {}
    void LoadMapsConfig(std::string_view) override {}

    // Swaps in a new AppConfig rather than editing the current one, which is held as a pointer to
    // const. It leaves the loaded flag alone, so a test sets that itself.
    void SetZoom(float speed, float min, float max) {
        auto config = std::make_shared<Configs::AppConfig>();
        config->ui = Configs::UiConfig{speed, min, max};
        app = config;
    }

    // Starts with default settings, so a test that does not call SetZoom runs with a step of 10
    // between 10 and 60.
    std::shared_ptr<const Configs::AppConfig> app = std::make_shared<Configs::AppConfig>();
    bool loaded = false;
};

class CameraFixture : public ::testing::Test {
protected:
    // Runs before the test body, so both services are bound by the time a rig is injected.
    void SetUp() override {
        harness.Project().BindInstance<Services::IEventBus>(bus);
        harness.Project().BindInstance<Services::IConfigService>(config);
    }

    void TearDown() override { harness.Teardown(); }

    // A rig (controller, follow camera on a child) made inactive, injected, then activated.
    CameraFollowController& MakeFollowRig(bool inject = true) {
        GameObject& rig = GameObject::Create("CameraRig");
        // Keeps the components added below from being enabled before injection has supplied their
        // services.
        rig.SetActive(false);
        auto& controller = rig.AddComponent<CameraFollowController>();
        GameObject& cameraObject = GameObject::Create("FollowCamera", &rig.transform());
        cameraObject.SetActive(false);  // found even when inactive
        followCamera = &cameraObject.AddComponent<FollowCamera>();
        if (inject) {
            harness.Scenes().ActiveScene().InjectGameObject(rig);
        }
        rig.SetActive(true);
        return controller;
    }

    // Builds its rig in the same order as MakeFollowRig. The start value is set while the rig is
    // inactive, so a test can tell an untouched camera, still at 16, from one that the zoom has
    // set.
    PixelPerfectCameraZoom& MakeZoom(int startPpu = 16) {
        GameObject& rig = GameObject::Create("ZoomRig");
        rig.SetActive(false);
        pixelCamera = &rig.AddComponent<PixelPerfectCamera>();
        pixelCamera->SetAssetsPPU(startPpu);
        auto& zoom = rig.AddComponent<PixelPerfectCameraZoom>();
        zoom.SetCamera(pixelCamera);
        harness.Scenes().ActiveScene().InjectGameObject(rig);
        rig.SetActive(true);
        return zoom;
    }

    // Local and remote spawns both carry the id p1, so the local flag and the transform are what
    // set them apart. The event points at the player's own transform, so the player must outlive
    // its use as a target.
    static Events::PlayerSpawnedEvent Spawn(GameObject& player, bool local) {
        return Events::PlayerSpawnedEvent{"p1", {}, local, &player.transform()};
    }

    std::shared_ptr<Services::EventBus> bus = std::make_shared<Services::EventBus>();
    std::shared_ptr<FakeConfigService> config = std::make_shared<FakeConfigService>();
    // Set by MakeFollowRig and not owned here; a second call would overwrite it.
    FollowCamera* followCamera = nullptr;
    PixelPerfectCamera* pixelCamera = nullptr;
    // Declared last, so it is destroyed before the services above.
    TestSupport::FrameHarness harness;
};

TEST_F(CameraFixture, LocalSpawnSetsBothTargetsAndDespawnClearsThem) {
    auto& controller = MakeFollowRig();
    harness.Step();
    ASSERT_EQ(controller.VirtualCamera(), followCamera);
    GameObject& player = GameObject::Create("LocalPlayer");
    GameObject& remote = GameObject::Create("RemotePlayer");

    // Neither event may set a target: the first is not local, and the second is local but has no
    // transform.
    bus->Publish(Spawn(remote, false));
    bus->Publish(Events::PlayerSpawnedEvent{"p1", {}, true, nullptr});
    EXPECT_EQ(followCamera->Follow(), nullptr);

    bus->Publish(Spawn(player, true));
    EXPECT_EQ(followCamera->Follow(), &player.transform());
    EXPECT_EQ(followCamera->LookAt(), &player.transform());

    // A remote spawn must not take the camera away from the local player.
    bus->Publish(Spawn(remote, false));
    EXPECT_EQ(followCamera->Follow(), &player.transform());

    bus->Publish(Events::LocalPlayerDespawnedEvent{"p1"});
    EXPECT_EQ(followCamera->Follow(), nullptr);
    EXPECT_EQ(followCamera->LookAt(), nullptr);

    // Clearing the target must not end the subscription, so a later local spawn is followed again.
    GameObject& next = GameObject::Create("NextPlayer");
    bus->Publish(Spawn(next, true));
    EXPECT_EQ(followCamera->Follow(), &next.transform());
}

// The rig has no child with a FollowCamera, so the spawn has nothing to write to. It must log its
// warning once, and the despawn that follows must not claim to have cleared a target.
TEST_F(CameraFixture, SpawnWithoutAFollowCameraOnlyWarns) {
    GameObject& rig = GameObject::Create("BareRig");
    rig.SetActive(false);
    rig.AddComponent<CameraFollowController>();
    harness.Scenes().ActiveScene().InjectGameObject(rig);
    rig.SetActive(true);
    GameObject& player = GameObject::Create("LocalPlayer");
    Engine::ConsoleCapture console;
    bus->Publish(Spawn(player, true));
    bus->Publish(Events::LocalPlayerDespawnedEvent{"p1"});
    EXPECT_EQ(console.Count("VirtualCamera не привязана — Follow не выставлен"), 1u);
    EXPECT_FALSE(console.Contains("Follow очищен"));
}

// Follow is still null when the second half starts, because the first spawn came while the
// controller was disabled. If enabling again had left two handlers on the bus, one could survive
// the last disable and set Follow on the final publish.
TEST_F(CameraFixture, ReEnablingSubscribesExactlyOnce) {
    auto& controller = MakeFollowRig();
    harness.Step();
    controller.SetEnabled(false);
    EXPECT_FALSE(controller.IsSubscribed());
    GameObject& player = GameObject::Create("LocalPlayer");
    bus->Publish(Spawn(player, true));
    EXPECT_EQ(followCamera->Follow(), nullptr);

    controller.SetEnabled(true);
    controller.SetEnabled(false);
    controller.SetEnabled(true);
    harness.Step();
    // One handler on the bus: disabling once takes the controller off it entirely.
    controller.SetEnabled(false);
    bus->Publish(Spawn(player, true));
    EXPECT_EQ(followCamera->Follow(), nullptr);
}

TEST_F(CameraFixture, FollowCameraTracksItsTargetAfterTheFrame) {
    MakeFollowRig();
    GameObject& player = GameObject::Create("LocalPlayer");
    player.transform().SetPosition({3.0f, -2.0f, 0.0f});
    // MakeFollowRig leaves the child inactive, and an inactive camera would not move during the
    // step.
    followCamera->gameObject().SetActive(true);
    bus->Publish(Spawn(player, true));
    harness.Step();
    EXPECT_FLOAT_EQ(followCamera->transform().Position().x, 3.0f);
    EXPECT_FLOAT_EQ(followCamera->transform().Position().y, -2.0f);
}

TEST_F(CameraFixture, ZoomWaitsForTheStoreAndStartsOnTheGridNearTheMiddle) {
    auto& zoom = MakeZoom(16);
    harness.Step(5);
    EXPECT_FALSE(zoom.IsInitialized());
    EXPECT_EQ(pixelCamera->AssetsPPU(), 16);
    // A press before initialization changes nothing.
    zoom.Zoom(true);
    EXPECT_EQ(pixelCamera->AssetsPPU(), 16);

    config->loaded = true;  // defaults 10, 10, 60
    harness.Step(2);
    ASSERT_TRUE(zoom.IsInitialized());
    // The middle lies 25 above the lower bound, which is 2.5 steps of 10. The half rounds to the
    // even 2, so the start is 10 + 2 * 10 = 30 and not 40.
    EXPECT_EQ(pixelCamera->AssetsPPU(), 30);
    zoom.Zoom(true);
    EXPECT_EQ(pixelCamera->AssetsPPU(), 40);
    // Two presses go from 40 to 60 and the other three must stay at the upper bound. Of the eight
    // presses down, five reach 10 and three stay there.
    for (int i = 0; i < 5; ++i) {
        zoom.Zoom(true);
    }
    EXPECT_EQ(pixelCamera->AssetsPPU(), 60);
    for (int i = 0; i < 8; ++i) {
        zoom.Zoom(false);
    }
    EXPECT_EQ(pixelCamera->AssetsPPU(), 10);
}

struct InitialCase {
    float speed;
    float min;
    float max;
    int expected;
};

class InitialZoomTest : public CameraFixture, public ::testing::WithParamInterface<InitialCase> {};

TEST_P(InitialZoomTest, StartsOnTheStepNearestTheMiddle) {
    const InitialCase c = GetParam();
    config->SetZoom(c.speed, c.min, c.max);
    config->loaded = true;
    auto& zoom = MakeZoom();
    harness.Step(2);
    ASSERT_TRUE(zoom.IsInitialized());
    EXPECT_EQ(pixelCamera->AssetsPPU(), c.expected);
}

// Here c is the distance from the lower bound to the middle in steps, (max - min) / 2 / speed,
// which is rounded to whole steps. The last row keeps its fractions until the end: 25 / 7.9 is
// about 3.16, so 3 steps give 10.5 + 23.7 = 34.2, truncated to 34.
INSTANTIATE_TEST_SUITE_P(Grid, InitialZoomTest,
                         ::testing::Values(InitialCase{10, 10, 60, 30},   // c = 2.5: half to even
                                           InitialCase{20, 10, 60, 30},   // c = 1.25
                                           InitialCase{100, 10, 60, 10},  // c = 0.25
                                           InitialCase{0, 10, 60, 10},    // no grid: the lower bound
                                           InitialCase{7.9f, 10.5f, 60.5f, 34}),
                         [](const ::testing::TestParamInfo<InitialCase>& param) {
                             // The index keeps the names unique when rows expect the same value,
                             // as in Case0Gives30 and Case1Gives30.
                             return "Case" + std::to_string(param.index) + "Gives" +
                                    std::to_string(param.param.expected);
                         });

TEST_F(CameraFixture, FractionalStepAndBoundsAreTruncated) {
    config->SetZoom(7.9f, 10.5f, 60.5f);
    config->loaded = true;
    auto& zoom = MakeZoom();
    harness.Step(2);
    // The zoom starts at 34 with these settings, and one step down from there would give 27 and
    // miss the lower bound.
    pixelCamera->SetAssetsPPU(16);
    zoom.Zoom(false);  // 16 - 7 = 9, clamped to 10.5, truncated to 10
    EXPECT_EQ(pixelCamera->AssetsPPU(), 10);
    // The step starts from the stored 10 and adds the truncated 7. Carrying the fractions along
    // would give 10.5 + 7.9 = 18.4 instead.
    zoom.Zoom(true);
    EXPECT_EQ(pixelCamera->AssetsPPU(), 17);
}

TEST_F(CameraFixture, ZoomActionsOfTheInputMapStepOncePerPress) {
    config->loaded = true;
    auto& zoom = MakeZoom();
    harness.Step(2);
    ASSERT_EQ(pixelCamera->AssetsPPU(), 30);
    ASSERT_NE(zoom.Input(), nullptr);
    Engine::Input::VirtualStick rightStick("<Gamepad>/rightStick");
    rightStick.SetValue({0.0f, 1.0f});
    Engine::Input::InputSystem::Update();
    Engine::Input::InputSystem::Update();  // held: no second step
    EXPECT_EQ(pixelCamera->AssetsPPU(), 40);
    // Going straight from up to down ends one press and begins the other, so a single update steps
    // back from 40 to 30.
    rightStick.SetValue({0.0f, -1.0f});
    Engine::Input::InputSystem::Update();
    EXPECT_EQ(pixelCamera->AssetsPPU(), 30);

    // Disabled: the input map is off.
    zoom.SetEnabled(false);
    // The stick moves from down to up, which would count as a new press and give 40 if the map
    // were still on.
    rightStick.SetValue({0.0f, 1.0f});
    Engine::Input::InputSystem::Update();
    EXPECT_EQ(pixelCamera->AssetsPPU(), 30);
}

}  // namespace
