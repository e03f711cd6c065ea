/*
 * Checks how scenes are built, injected, replaced and searched. A test registers builder functions
 * under scene names, requests a load and lets the harness run frames, then looks at the log, the
 * surviving objects and the containers. Two levels of container take part: the application's,
 * reached through the harness, and one for each scene, which has the application's as its parent.
 * A load request changes nothing until the end of a frame, so a frame has to run before the new
 * scene can be examined.
 */
#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace SceneTests {
namespace {

using Engine::Scene::Component;
using Engine::Scene::GameObject;
using Engine::Scene::Object;
using Engine::Scene::Ref;
using Engine::Scene::Scene;
using TestSupport::FrameHarness;

// Has no behaviour of its own, because the tests only compare which instance they were given.
class IClockService {
public:
    virtual ~IClockService() = default;
};
class ClockService final : public IClockService {};

// A service bound in a scene's own container; counts its disposals.
class ISceneService {
public:
    virtual ~ISceneService() = default;
};
class SceneService final : public ISceneService {
public:
    // Static, so the count can still be read when the instance has gone with its container. It is
    // shared by all tests in the program, so a test that checks it sets it to zero first.
    static inline int disposed = 0;
    void Dispose() { ++disposed; }
};

// Resolves its services when injected and notes, when it wakes, whether every listed component of
// the scene had been injected already.
class Injected final : public Component {
public:
    Injected(std::string componentLabel, Log& target) : label(std::move(componentLabel)), log(target) {}

    void Inject(Engine::Di::Container& container) override {
        clock = container.Resolve<IClockService>();
        sceneService = container.TryResolve<ISceneService>();
        // Keeps the address so that the test can tell which container did the injecting.
        injectedContainer = &container;
    }

    std::shared_ptr<IClockService> clock;
    std::shared_ptr<ISceneService> sceneService;
    Engine::Di::Container* injectedContainer = nullptr;

protected:
    void Awake() override {
        bool allInjected = true;
        // Passing true includes components on inactive objects. A component counts as injected
        // once its clock is set, and a single one without it is enough to change the entry written
        // below.
        for (Injected* other : FindObjectsOfType<Injected>(true)) {
            allInjected = allInjected && other->clock != nullptr;
        }
        log.push_back(label + ".Awake" + (allInjected ? " after all injected" : " before some injection"));
    }
    void OnEnable() override { log.push_back(label + ".OnEnable"); }

private:
    std::string label;
    Log& log;
};

TEST(SceneManager, LoadedSceneIsInjectedWithItsOwnContainerBeforeAnyComponentWakes) {
    Log log;
    FrameHarness harness;
    harness.Project().Bind<IClockService, ClockService>();
    harness.Scenes().RegisterScene("Main", [&log](Scene& scene) {
        scene.Container().Bind<ISceneService, SceneService>();
        scene.CreateGameObject("First").AddComponent<Injected>("first", log);
        GameObject& hidden = scene.CreateGameObject("Hidden");
        // Deactivated before the component is added, so that component is injected but does not
        // wake.
        hidden.SetActive(false);
        hidden.AddComponent<Injected>("hidden", log);
        scene.CreateGameObject("Last").AddComponent<Injected>("last", log);
    });
    harness.Scenes().AddSceneLoadedListener(
        [&log](Scene& scene) { log.push_back("loaded " + scene.Name()); });

    ASSERT_TRUE(harness.LoadScene("Main"));

    // Each object gets Awake and OnEnable together before the next object's turn, and the loaded
    // listener comes after them all. The hidden component has no entry.
    EXPECT_EQ(log, (Log{"first.Awake after all injected", "first.OnEnable", "last.Awake after all injected",
                        "last.OnEnable", "loaded Main"}));
    // Find passes over inactive objects, so the hidden one is reached by its place among the
    // roots: First is 0, Hidden 1 and Last 2.
    Injected* hidden = GameObject::Find("Last")->scene().RootObjects()[1]->GetComponent<Injected>();
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(hidden->clock, nullptr) << "inactive objects are injected too";
    Injected* first = Object::FindObjectOfType<Injected>();
    EXPECT_EQ(first->injectedContainer, &harness.Scenes().ActiveScene().Container());
    EXPECT_EQ(first->injectedContainer->Parent(), &harness.Project());
    // The service is bound only in the application's container, so equal pointers show that the
    // scene's container hands on its parent's instance.
    EXPECT_EQ(first->clock, hidden->clock) << "one instance of an application service";
    EXPECT_NE(first->sceneService, nullptr);
}

TEST(SceneManager, UnloadDestroysTheSceneAndDisposesItsContainerButNotTheApplications) {
    Log log;
    FrameHarness harness;
    harness.Project().Bind<IClockService, ClockService>();
    SceneService::disposed = 0;
    harness.Scenes().RegisterScene("First", [&log](Scene& scene) {
        scene.Container().Bind<ISceneService, SceneService>();
        scene.CreateGameObject("Holder").AddComponent<Injected>("holder", log);
        scene.CreateGameObject("Plain").AddComponent<Recorder>("plain", log);
    });
    harness.Scenes().RegisterScene("Second", [](Scene&) {});
    ASSERT_TRUE(harness.LoadScene("First"));
    Ref<Component> plain = Object::FindObjectOfType<Recorder>();
    // Taken before the load, so that the comparison afterwards shows whether the same instance is
    // still in use.
    std::shared_ptr<IClockService> applicationService = harness.Project().Resolve<IClockService>();
    log.clear();

    ASSERT_TRUE(harness.LoadScene("Second"));

    // The reference turns false when its target is destroyed, where a raw pointer would be left
    // dangling.
    EXPECT_FALSE(plain);
    ASSERT_GE(log.size(), 2U);
    // The old scene still gets a frame before it is unloaded, and the recorder writes during it,
    // so only the last two entries are compared.
    EXPECT_EQ(Log(log.end() - 2, log.end()), (Log{"plain.OnDisable", "plain.OnDestroy"}));
    EXPECT_EQ(SceneService::disposed, 1);
    EXPECT_EQ(harness.Project().Resolve<IClockService>(), applicationService);
    EXPECT_EQ(harness.Scenes().ActiveScene().RootCount(), 0U);
}

TEST(SceneManager, LoadHappensAtTheEndOfTheFrameAndTheLastRequestWins) {
    Log log;
    FrameHarness harness;
    int secondBuilt = 0;
    harness.Scenes().RegisterScene(
        "First", [&log](Scene& scene) { scene.CreateGameObject("Old").AddComponent<Recorder>("old", log); });
    harness.Scenes().RegisterScene("Second", [&secondBuilt](Scene&) { ++secondBuilt; });
    harness.Scenes().RegisterScene("Third", [&log](Scene&) { log.push_back("third built"); });
    ASSERT_TRUE(harness.LoadScene("First"));
    // Puts Start behind the recorder, so the measured frame begins with its Update.
    harness.Step();
    log.clear();

    harness.Scenes().LoadScene("Second");
    // Indices follow the order of registration: First is 0, Second 1 and Third 2.
    harness.Scenes().LoadScene(2);
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "First");
    // A frame of 0.001 s stays below the fixed step and keeps FixedUpdate out of the log.
    harness.Step(1, 0.001);

    // The old scene finishes its frame and is torn down before the new builder runs. The replaced
    // request leaves no trace, since its builder is not called at all.
    EXPECT_EQ(log, (Log{"old.Update", "old.LateUpdate", "old.OnDisable", "old.OnDestroy", "third built"}));
    EXPECT_EQ(secondBuilt, 0);
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Third");
    EXPECT_EQ(harness.Scenes().ActiveScene().BuildIndex(), 2);
    EXPECT_FALSE(harness.Scenes().IsLoadPending());
}

TEST(SceneManager, UnknownSceneIsReportedAndKeepsAnEarlierRequest) {
    FrameHarness harness;
    harness.Scenes().RegisterScene("Known", [](Scene&) {});
    Engine::ConsoleCapture console;

    harness.Scenes().LoadScene("Known");
    harness.Scenes().LoadScene("Missing");
    // One scene is registered, so its index is 0 and 7 is out of range.
    harness.Scenes().LoadScene(7);
    harness.Step();

    EXPECT_TRUE(console.Contains("'Missing'"));
    EXPECT_TRUE(console.Contains("build index 7"));
    // The two failed requests leave the pending load in place, unlike a later valid request, which
    // would replace it.
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Known");
}

TEST(SceneManager, ObjectsKeptAcrossLoadsSurviveWithTheirChildrenAndStayFindable) {
    Log log;
    FrameHarness harness;
    harness.Scenes().RegisterScene("First", [&log](Scene& scene) {
        GameObject& keeper = scene.CreateGameObject("Keeper");
        GameObject& child = GameObject::Create("KeeperChild", &keeper.transform());
        child.AddComponent<Recorder>("kept", log);
        scene.CreateGameObject("Temporary").AddComponent<Recorder>("temporary", log);
    });
    harness.Scenes().RegisterScene("Second", [](Scene& scene) { scene.CreateGameObject("Fresh"); });
    harness.Scenes().RegisterScene("Third", [](Scene&) {});
    ASSERT_TRUE(harness.LoadScene("First"));
    // A slash in the path leads from an object to its child.
    GameObject* child = GameObject::Find("Keeper/KeeperChild");
    ASSERT_NE(child, nullptr);
    Object::DontDestroyOnLoad(*child->GetComponent<Recorder>());  // keeps the whole hierarchy
    Ref<GameObject> keptChild = child;
    Ref<GameObject> temporary = GameObject::Find("Temporary");
    log.clear();

    ASSERT_TRUE(harness.LoadScene("Second"));
    ASSERT_TRUE(harness.LoadScene("Third"));
    harness.Step();

    ASSERT_TRUE(keptChild);
    EXPECT_FALSE(temporary);
    // The call was made on a component of the child, yet the child is still under its parent here
    // and both have moved to the persistent scene.
    EXPECT_EQ(&keptChild->scene(), &harness.Scenes().PersistentScene());
    EXPECT_EQ(harness.Scenes().PersistentScene().Name(), "DontDestroyOnLoad");
    const auto count = [&log](const std::string& entry) { return std::count(log.begin(), log.end(), entry); };
    EXPECT_EQ(count("temporary.OnDestroy"), 1);
    // Moving to the persistent scene does not count as being disabled.
    EXPECT_EQ(count("kept.OnDisable"), 0);
    // Each of the two loads runs one frame and the step adds a third, which makes three updates.
    EXPECT_EQ(count("kept.Update"), 3) << "the kept component goes on updating through the loads";
    EXPECT_EQ(GameObject::Find("Fresh"), nullptr);
    EXPECT_EQ(Object::FindObjectOfType<Recorder>(), keptChild->GetComponent<Recorder>());
}

TEST(SceneManager, FindSeesOnlyActiveObjectsOfTheLoadedAndPersistentScenes) {
    Log log;
    FrameHarness harness;
    GameObject& persistentObject = GameObject::Create("Dispatcher");
    persistentObject.AddComponent<Recorder>("dispatcher", log);
    Object::DontDestroyOnLoad(persistentObject);
    harness.Scenes().RegisterScene("Main", [&log](Scene& scene) {
        GameObject& hidden = scene.CreateGameObject("Hidden");
        hidden.SetActive(false);
        hidden.AddComponent<Recorder>("hidden", log);
        GameObject& shown = scene.CreateGameObject("Shown");
        GameObject::Create("Inner", &shown.transform()).AddComponent<Recorder>("inner", log);
    });
    ASSERT_TRUE(harness.LoadScene("Main"));

    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_NE(GameObject::Find("Dispatcher"), nullptr) << "made before the first scene and kept";
    EXPECT_NE(GameObject::Find("Inner"), nullptr);
    EXPECT_NE(GameObject::Find("Shown/Inner"), nullptr);
    EXPECT_EQ(GameObject::Find("Shown/Missing"), nullptr);
    // The dispatcher and the inner recorder are active, which gives 2; passing true adds the
    // hidden one for 3.
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>().size(), 2U);
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>(true).size(), 3U);
    EXPECT_EQ(Object::FindObjectOfType<Recorder>()->Label(), "inner") << "the loaded scene first";
}

}  // namespace
}  // namespace SceneTests
