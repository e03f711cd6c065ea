/*
 * Boots a shelter scene against a fake progress service and checks what is restored from the
 * stored document and what is written back. A test fills progress->stored through Store, then
 * calls Boot, which returns while the load is still pending. It then answers the load and steps a
 * frame so that the restore can run. A pause, a quit or a direct call asks for a save, and the
 * outcome is read from progress->saves, progress->held and the captured console. Settings such as
 * withContainer and playerTemplate are read while the scene is being built, so they must be
 * changed before Boot.
 */
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/core/Data/PlayerProgress.h"
#include "game/core/Data/ShelterObjectData.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/shelter/ShelterCatalog.h"
#include "game/shelter/ShelterObject.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakePlayerProgressService.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Data::PlayerProgress;
using Data::ShelterObjectData;
using Engine::Vector2;
using Engine::Vector3;
using SceneBootLoaders::ShelterBootLoader;

constexpr const char* SCENE = "ShelterStateTest";
const Vector3 SPAWN(1.0f, 1.0f, 0.0f);

// The object type is fixed to "building", the same value Item gives its catalog entries, so
// whether a record can be shown depends on its catalog id and not on its type.
std::shared_ptr<ShelterObjectData> Record(std::string objectId, std::string catalogId, Vector3 position,
                                          float rotation) {
    auto record = std::make_shared<ShelterObjectData>();
    record->SetObjectId(std::move(objectId));
    record->SetObjectType("building");
    record->SetCatalogId(std::move(catalogId));
    record->SetPosition(position);
    record->SetRotation(rotation);
    return record;
}

// The prefab is the name of a scene template. It has to match a RegisterTemplate call in SetUp,
// except where a test wants an entry that cannot be made.
Shelter::ShelterCatalogItem Item(std::string catalogId, std::string prefab) {
    Shelter::ShelterCatalogItem item;
    item.catalogId = std::move(catalogId);
    item.objectType = "building";
    item.prefab = std::move(prefab);
    return item;
}

// A shelter scene without a map: the boot spawns a bare player at the designer's spawn point, the
// catalog knows "hut" and "well" (both with templates) and "ghost" (whose template was never made),
// and the restored objects go under "ShelterObjects" unless the test leaves the container out.
class ShelterState : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake is bound ahead of any scene load, so the service is already in place when the
        // boot loader comes to life and asks for it.
        harness.Project().BindInstance<Interfaces::IPlayerProgressService>(progress);
        auto& scenes = harness.Scenes();
        scenes.RegisterTemplate("TestPlayer", [](Engine::Scene::GameObject&) {});
        scenes.RegisterTemplate("Hut", [](Engine::Scene::GameObject&) {});
        // "Well" already carries a ShelterObject while "Hut" is bare, so the two cover both paths
        // of the restore: using the component that is there, and supplying one that is missing.
        scenes.RegisterTemplate(
            "Well", [](Engine::Scene::GameObject& root) { root.AddComponent<Shelter::ShelterObject>(); });
        // This lambda runs when the scene is loaded, not here. That is why it captures the fixture
        // and why a test can still change playerTemplate or withContainer after SetUp.
        scenes.RegisterScene(SCENE, [this](Engine::Scene::Scene& scene) {
            auto& spawn = scene.CreateGameObject("Spawn");
            spawn.transform().SetPosition(SPAWN);
            auto& catalog = scene.CreateGameObject("ShelterCatalog").AddComponent<Shelter::ShelterCatalog>();
            catalog.buildings = {Item("hut", "Hut"), Item("well", "Well"), Item("ghost", "NeverMade")};
            auto& boot = scene.CreateGameObject("ShelterBootLoader").AddComponent<ShelterBootLoader>();
            boot.playerPrefab = playerTemplate;
            boot.spawnPoint = &spawn.transform();
            boot.shelterCatalog = &catalog;
            if (withContainer) {
                boot.shelterObjectsContainer = &scene.CreateGameObject("ShelterObjects").transform();
            }
        });
    }

    // Loads the scene and runs until the boot waits for the progress load.
    ShelterBootLoader& Boot() {
        EXPECT_TRUE(harness.LoadScene(SCENE));
        auto* boot = Engine::Scene::Object::FindObjectOfType<ShelterBootLoader>();
        EXPECT_NE(boot, nullptr);
        // The load has been asked for but not answered. The caller must follow with FinishLoad or
        // FailLoad and a step before expecting restored objects; until then saves are expected to
        // write nothing.
        EXPECT_TRUE(harness.RunUntil([&] { return progress->loads == 1; }, 10));
        return *boot;
    }

    // A stored document holding the given records and saved position.
    void Store(std::vector<std::shared_ptr<ShelterObjectData>> records, Vector2 position = {}) {
        progress->stored = std::make_shared<PlayerProgress>();
        progress->stored->SetShelterObjects(std::move(records));
        progress->stored->SetLastShelterPosition(position);
        // Coins have nothing to do with the shelter. The 250 is read back after a save to show
        // that saving updates the loaded document rather than building a fresh one.
        progress->stored->SetCoins(250);
    }

    // The pause event only sets the save going. The extra step gives the asynchronous work a frame
    // to run, so the save counter can be checked as soon as this returns.
    void Pause() {
        harness.Scenes().SendApplicationPause(true);
        harness.Step();
    }

    // Reads the document the service holds, not the one in storage, and joins the ids as "a:hut".
    // Comparing the whole list checks the number and order of the records along with their ids.
    std::vector<std::string> WrittenIds() const {
        std::vector<std::string> ids;
        for (const auto& record : progress->held->ShelterObjects()) {
            ids.push_back(record->ObjectId() + ":" + record->CatalogId());
        }
        return ids;
    }

    TestSupport::FrameHarness harness;
    std::shared_ptr<TestSupport::FakePlayerProgressService> progress =
        std::make_shared<TestSupport::FakePlayerProgressService>();
    std::string playerTemplate = "TestPlayer";
    bool withContainer = true;
};

// Goes the full way round: restore, move things, save. The saved values must come from the live
// transforms and not from the records read at load: the hut loads at x = 2, is moved to x = 6, and
// its record must then say 6. The player's position goes the same way, from (3.5, -2) to (-1, 8).
TEST_F(ShelterState, RestoresObjectsUnderTheContainerAndTheNextSaveWritesThemAsTheyStand) {
    Engine::ConsoleCapture console;
    Store({Record("a", "hut", {2, 3, 0}, 90), Record("b", "well", {-4, 1, 0}, 0),
           Record("c", "hut", {0, -5, 0}, 180)},
          {3.5f, -2.0f});
    ShelterBootLoader& boot = Boot();
    progress->FinishLoad(true);
    harness.Step();

    const auto& restored = boot.InstantiatedShelterObjects();
    ASSERT_EQ(restored.size(), 3u);
    EXPECT_TRUE(console.Contains("Загружено 3 объектов убежища"));
    EXPECT_TRUE(console.Contains("Убежище готово"));
    // Restored objects follow the order of the stored records, so index 0 is the hut "a" and index
    // 1 is the well "b".
    Shelter::ShelterObject* hut = restored[0].Get();
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(hut->ObjectId(), "a");
    EXPECT_EQ(hut->transform().Parent()->gameObject().Name(), "ShelterObjects");
    EXPECT_FLOAT_EQ(hut->transform().Position().x, 2.0f);
    EXPECT_FLOAT_EQ(hut->transform().Rotation(), 90.0f);
    // The template that carries its own component keeps that one.
    EXPECT_EQ(restored[1]->gameObject().GetComponents<Shelter::ShelterObject>().size(), 1u);
    const Vector3 player = boot.PlayerInstance()->transform().Position();
    EXPECT_FLOAT_EQ(player.x, 3.5f);
    EXPECT_FLOAT_EQ(player.y, -2.0f);

    hut->transform().SetPosition({6, 7, 0});
    boot.PlayerInstance()->transform().SetPosition({-1, 8, 0});
    Pause();
    ASSERT_EQ(progress->saves, 1);
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"a:hut", "b:well", "c:hut"}));
    EXPECT_FLOAT_EQ(progress->held->ShelterObjects()[0]->Position().x, 6.0f);
    EXPECT_FLOAT_EQ(progress->held->LastShelterPosition().x, -1.0f);
    EXPECT_FLOAT_EQ(progress->held->LastShelterPosition().y, 8.0f);
    EXPECT_EQ(progress->held->Coins(), 250);  // the rest of the document goes as it was
    EXPECT_TRUE(console.Contains("Убежище сохранено: 3 объектов"));

    // Resuming saves nothing; quitting saves again.
    harness.Scenes().SendApplicationPause(false);
    harness.Step();
    EXPECT_EQ(progress->saves, 1);
    harness.Scenes().SendApplicationQuit();
    harness.Step();
    EXPECT_EQ(progress->saves, 2);
}

// The saved position has two coordinates and the expected one three, because the document stores
// no depth and the player is expected at z = 0 in each case.
struct PositionCase {
    std::string name;
    Vector2 saved;
    Vector3 expected;
};

class ShelterSavedPosition : public ShelterState, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(ShelterSavedPosition, MovesThePlayerOnlyForAPositionAwayFromTheOrigin) {
    // No records are stored, so the player's position is the only thing from the document that can
    // change the scene.
    Store({}, GetParam().saved);
    ShelterBootLoader& boot = Boot();
    progress->FinishLoad(true);
    harness.Step();
    const Vector3 player = boot.PlayerInstance()->transform().Position();
    EXPECT_FLOAT_EQ(player.x, GetParam().expected.x);
    EXPECT_FLOAT_EQ(player.y, GetParam().expected.y);
    EXPECT_FLOAT_EQ(player.z, 0.0f);
}

// A saved (0, 0) counts as no saved position, so the player stays at SPAWN, (1, 1). The comparison
// needs a tolerance: (1e-6, -1e-6) is not exactly zero, and an exact check would move the player
// to the origin instead of leaving it at (1, 1). The third case is far enough away to be used as
// it stands.
INSTANTIATE_TEST_SUITE_P(Positions, ShelterSavedPosition,
                         ::testing::Values(PositionCase{"None", {0, 0}, SPAWN},
                                           PositionCase{"WithinAHairOfTheOrigin", {1e-6f, -1e-6f}, SPAWN},
                                           PositionCase{"Saved", {3.5f, -2.0f}, {3.5f, -2.0f, 0}}),
                         TestSupport::ByName{});

// Records the scene cannot show (an id the catalog lacks, an item whose template is missing, or no
// container at all) stay in the document through every save.
TEST_F(ShelterState, RecordsThatCouldNotBeShownAreWrittenBackUnchanged) {
    Engine::ConsoleCapture console;
    // One record of each kind: "hut" can be made, "retired_item" is not in the catalog, and
    // "ghost" is in the catalog but names the template "NeverMade", which is not registered. Both
    // failures must be named in the console.
    Store({Record("a", "hut", {2, 3, 0}, 90), Record("x", "retired_item", {9, 9, 0}, 45),
           Record("g", "ghost", {1, 2, 0}, 0)});
    ShelterBootLoader& boot = Boot();
    progress->FinishLoad(true);
    harness.Step();
    ASSERT_EQ(boot.InstantiatedShelterObjects().size(), 1u);
    EXPECT_TRUE(console.Contains("retired_item"));
    EXPECT_TRUE(console.Contains("ghost"));

    Pause();
    ASSERT_EQ(progress->saves, 1);
    // The shown record is also the first one stored, so this order would look the same whether
    // records keep their places or the unshown ones are appended after the live objects.
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"a:hut", "x:retired_item", "g:ghost"}));
    EXPECT_FLOAT_EQ(progress->held->ShelterObjects()[1]->Position().x, 9.0f);
    EXPECT_FLOAT_EQ(progress->held->ShelterObjects()[1]->Rotation(), 45.0f);
}

TEST_F(ShelterState, WithoutAContainerNothingIsMadeAndEveryRecordIsKept) {
    Engine::ConsoleCapture console;
    withContainer = false;
    // Both catalog ids have working templates, so the absent container is the sole reason nothing
    // is made. It must not block saving either: the pause below still counts one save, with both
    // records in it.
    Store({Record("a", "hut", {2, 3, 0}, 90), Record("b", "well", {-4, 1, 0}, 0)});
    ShelterBootLoader& boot = Boot();
    progress->FinishLoad(true);
    harness.Step();
    EXPECT_TRUE(boot.InstantiatedShelterObjects().empty());
    EXPECT_TRUE(console.Contains("ShelterObjectsContainer не назначен"));

    Pause();
    ASSERT_EQ(progress->saves, 1);
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"a:hut", "b:well"}));
}

// A load that answered false or threw leaves a document that does not reflect storage: no pause,
// quit or force-save may write it.
class ShelterFailedLoad : public ShelterState, public ::testing::WithParamInterface<bool> {};

TEST_P(ShelterFailedLoad, NoSaveIsWrittenAfterwards) {
    Engine::ConsoleCapture console;
    Store({Record("a", "hut", {2, 3, 0}, 90)}, {3.5f, -2.0f});
    ShelterBootLoader& boot = Boot();
    // Taken after Boot but before the load is answered. Comparing the whole document as JSON at
    // the end catches a change to any serialized field, not just to the shelter records.
    const std::string heldBefore = progress->held->ToJson();
    if (GetParam()) {
        progress->FailLoad("storage unreachable");
    } else {
        progress->FinishLoad(false);
    }
    harness.Step();
    EXPECT_TRUE(boot.InstantiatedShelterObjects().empty());
    // A failed load does not stop the boot: the ready message is expected for both parameters,
    // while the error text with its reason is expected just for the load that threw.
    EXPECT_TRUE(console.Contains("Убежище готово"));
    EXPECT_EQ(console.Contains("Ошибка загрузки убежища: storage unreachable"), GetParam());

    Pause();
    harness.Scenes().SendApplicationQuit();
    harness.Step();
    // Calls the save directly, past the pause and quit events, so the refusal has to hold for this
    // route too. The task is not awaited; the step after it gives it a frame to run.
    Engine::Async::Forget(boot.SaveShelterStateAsync(), "force-save");
    harness.Step();
    EXPECT_EQ(progress->saves, 0);
    EXPECT_EQ(progress->held->ToJson(), heldBefore);
}

INSTANTIATE_TEST_SUITE_P(Loads, ShelterFailedLoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& load) {
                             return load.param ? std::string("Threw") : std::string("AnsweredFalse");
                         });

TEST_F(ShelterState, APauseWhileTheRestoreWaitsWritesNothingAndLaterSavesWriteTheShelter) {
    Store({Record("a", "hut", {2, 3, 0}, 90), Record("b", "well", {-4, 1, 0}, 0)});
    Boot();
    // The shelter has no restored objects yet, so a save now would write an empty one over the
    // player's records. Both events must therefore be ignored, and ignoring them must not switch
    // off saving for good: the pause after the load writes both records.
    Pause();
    harness.Scenes().SendApplicationQuit();
    harness.Step();
    EXPECT_EQ(progress->saves, 0);

    progress->FinishLoad(true);
    harness.Step();
    Pause();
    ASSERT_EQ(progress->saves, 1);
    EXPECT_EQ(WrittenIds(), (std::vector<std::string>{"a:hut", "b:well"}));
}

TEST_F(ShelterState, WithoutAPlayerTheSaveWarnsAndLeavesTheDocument) {
    Engine::ConsoleCapture console;
    // No template has this name, so the boot ends up without a player. A save needs the player's
    // position, so the whole save is skipped, not just the position.
    playerTemplate = "NoSuchPlayer";
    Store({Record("a", "hut", {2, 3, 0}, 90)});
    ShelterBootLoader& boot = Boot();
    progress->FinishLoad(true);
    harness.Step();
    EXPECT_EQ(boot.InstantiatedShelterObjects().size(), 1u);  // objects still come without a player

    Pause();
    EXPECT_EQ(progress->saves, 0);
    EXPECT_TRUE(console.Contains("Невозможно сохранить убежище: нет сервиса или игрока"));
}

TEST_F(ShelterState, ARefusedSaveIsReportedAsAFailure) {
    Engine::ConsoleCapture console;
    Store({Record("a", "hut", {2, 3, 0}, 90)});
    Boot();
    progress->FinishLoad(true);
    harness.Step();
    // The service is still called and counts the attempt, so saves reaches 1 although the result
    // is false. The failure must be reported and the success message must stay away.
    progress->saveResult = false;
    Pause();
    EXPECT_EQ(progress->saves, 1);
    EXPECT_TRUE(console.Contains("Не удалось сохранить убежище"));
    EXPECT_FALSE(console.Contains("Убежище сохранено"));
}

TEST_F(ShelterState, QuitLetsTheSaveInFlightFinishBeforeTheProgramGoesOn) {
    Engine::ConsoleCapture console;
    Store({Record("a", "hut", {2, 3, 0}, 90)});
    Boot();
    progress->FinishLoad(true);
    harness.Step();
    // Saves now start but stay unfinished until FinishSaves, which leaves one in flight when the
    // quit is requested.
    progress->holdSaves = true;
    harness.Loop().RequestQuit();
    harness.Step();
    ASSERT_EQ(progress->saves, 1);

    int idles = 0;
    // Each idle call moves the clock by 0.1, and the fifth releases the save, at 0.5 of the 3.0
    // allowed. Ending with exactly five idles shows that the wait stops once the save is done
    // instead of using up its limit.
    const bool finished = harness.Loop().FinishExitWork(3.0, [&] {
        harness.Clock().Advance(0.1);
        if (++idles == 5) {
            progress->FinishSaves(true);
        }
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(idles, 5);
    EXPECT_TRUE(console.Contains("Убежище сохранено"));
}

}  // namespace
