/*
 * Checks object trees made at run time from templates, which are functions that fill in a root
 * object handed to them. Wake callbacks are held back until the outermost template has returned,
 * so Awake can rely on the complete tree, including parts added later. Injection is a separate
 * step that the caller requests from the scene. A template that is unknown or empty yields null
 * and a console line.
 */
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/engine/scene/Recorder.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

namespace SceneTests {
namespace {

using Engine::Vector3;
using Engine::Scene::Component;
using Engine::Scene::GameObject;
using Engine::Scene::SceneManager;
using TestSupport::FrameHarness;

class Weapon final : public Component {};

// Looks for the weapon of its tree when it wakes; notes whether anyone injected it.
class Body final : public Component {
public:
    bool sawWeapon = false;
    bool injected = false;
    void Inject(Engine::Di::Container&) override { injected = true; }

protected:
    void Awake() override { sawWeapon = GetComponentInChildren<Weapon>() != nullptr; }
};

// The body is added before the hand exists, so it can find the weapon in Awake only if waking
// waits for the whole function.
void BuildPlayer(GameObject& root) {
    root.AddComponent<Body>();
    GameObject& hand = GameObject::Create("Hand", &root.transform());
    hand.transform().SetLocalPosition({0.5f, 0.0f});
    hand.AddComponent<Weapon>();
}

TEST(Templates, InstantiatedTreeIsCompleteBeforeItWakesAndIsPlacedInTheWorld) {
    FrameHarness harness;
    harness.Scenes().RegisterTemplate("Player", BuildPlayer);
    GameObject& parent = GameObject::Create("Spawn");
    parent.transform().SetPosition({1.0f, 1.0f});

    GameObject* player = harness.Scenes().Instantiate("Player", Vector3{3.0f, 4.0f}, &parent.transform());

    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Name(), "Player");
    EXPECT_EQ(&player->transform().Parent()->gameObject(), &parent);
    EXPECT_EQ(player->transform().Position(), (Vector3{3.0f, 4.0f}));
    // The position passed in is a world position: (3, 4) less the parent's (1, 1) leaves (2, 3).
    // The hand's offset of 0.5 then puts it at x = 3.5.
    EXPECT_EQ(player->transform().LocalPosition(), (Vector3{2.0f, 3.0f}));
    EXPECT_EQ(player->transform().Find("Hand")->Position(), (Vector3{3.5f, 4.0f}));
    Body* body = player->GetComponent<Body>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->sawWeapon) << "Awake runs after the template has built the whole tree";
    EXPECT_FALSE(body->injected) << "run-time objects are injected only by whoever creates them";

    harness.Scenes().ActiveScene().InjectGameObject(*player);
    EXPECT_TRUE(body->injected);
}

TEST(Templates, TemplateValuesAndNestedTemplatesWakeOnceTheOutermostHasReturned) {
    Log log;
    FrameHarness harness;
    harness.Scenes().RegisterTemplate(
        "Inner", [&log](GameObject& root) { root.AddComponent<Recorder>("inner", log); });
    // Starts at 1 so that a template that was never run cannot pass the check for 0.
    std::size_t loggedWhileBuilding = 1;
    const SceneManager::Template outer = [&](GameObject& root) {
        root.SetName("Outer");
        root.AddComponent<Recorder>("outer", log);
        SceneManager::Instance().Instantiate("Inner", &root.transform());
        root.AddComponent<Recorder>("outerLate", log);
        loggedWhileBuilding = log.size();
    };

    GameObject* made = harness.Scenes().Instantiate(outer);

    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Outer");
    EXPECT_EQ(loggedWhileBuilding, 0U);
    // An object's own components wake in the order they were added, before those of its children.
    // The late component therefore precedes the inner one, although the inner tree was made first.
    EXPECT_EQ(log, (Log{"outer.Awake", "outer.OnEnable", "outerLate.Awake", "outerLate.OnEnable",
                        "inner.Awake", "inner.OnEnable"}));
    EXPECT_NE(made->transform().Find("Inner"), nullptr);
}

TEST(Templates, UnknownOrEmptyTemplatesMakeNothingAndSaySo) {
    FrameHarness harness;
    Engine::ConsoleCapture console;

    EXPECT_EQ(harness.Scenes().Instantiate("Missing"), nullptr);
    EXPECT_EQ(harness.Scenes().Instantiate(SceneManager::Template{}), nullptr);

    EXPECT_TRUE(console.Contains("'Missing'"));
    EXPECT_EQ(console.Lines().size(), 2U);
    // A failed request must not leave an empty root behind in the scene.
    EXPECT_EQ(harness.Scenes().ActiveScene().RootCount(), 0U);
}

}  // namespace
}  // namespace SceneTests
