/*
 * Drives the developer overlay, the configuration list and the example components through real
 * scene loads and checks what they show or report. A test first puts state into the faked services
 * or the real config service, then has LoadBuilt register, load and step a scene, and reads label
 * texts, the recorded log lines or the console vectors. The build callbacks hand pointers to scene
 * objects back to the test, so those pointers are good only while that scene is loaded. State
 * changed after the load generally needs another harness step before it is checked. The last test
 * draws the widgets into a headless window and saves the picture.
 */
#include "engine/canvasui/Button.h"
#include "engine/canvasui/CanvasPass.h"
#include "engine/canvasui/InputField.h"
#include "engine/canvasui/Text.h"
#include "engine/core/Console.h"
#include "engine/platform/Application.h"
#include "engine/platform/Image.h"
#include "engine/render/Window.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/core/Endpoints/BackendConfig.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Services/ConfigService.h"
#include "game/screens/DisplayData/ConfigDisplayManager.h"
#include "game/screens/DisplayData/ConfigItemDisplay.h"
#include "game/screens/DisplayData/DeveloperWidgets.h"
#include "game/screens/DisplayData/DisplayBackendUrl.h"
#include "game/screens/DisplayData/DisplayConfigData.h"
#include "game/screens/DisplayData/DisplayUser.h"
#include "game/screens/DisplayData/DisplayVersion.h"
#include "game/screens/DisplayData/VersionOverlay.h"
#include "game/screens/Examples/GreetInstaller.h"
#include "game/screens/Examples/Greeter.h"
#include "game/screens/Examples/InteractableExample.h"
#include "game/screens/Examples/PlayerProgressExample.h"
#include "game/screens/Examples/TestStartupScene.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/game/screens/ScreenFakes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/FakeMatchmakingService.h"
#include "tests/support/FakePlayerProgressService.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ScreensTest {
namespace {

using Engine::CanvasUi::Text;
using Engine::Scene::GameObject;

// Reads a whole file from the config content directory. A file that cannot be opened yields an
// empty string and no error here, because the stream iterators are then at their end from the
// start.
std::string ReadContent(const std::string& name) {
    std::ifstream file(std::filesystem::path(SCREENS_CONTENT_DIR) / "config" / name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Frames on a manual clock, the game's log and the console recorded, the services faked in the
// application container; each test builds its objects in a scene of its own, injected as a loaded
// scene is.
class DeveloperWidgets : public ::testing::Test {
protected:
    // The recorders go in before the bindings, and the bindings before a scene is loaded, because
    // LoadBuilt runs the first frame at once and the widgets need their services by then.
    void SetUp() override {
        Logging::Logger::SetInstance(log);
        // The sink captures this, so it must not outlive the fixture; TearDown puts the previous
        // one back. Error lines are kept apart from the other levels, which lets tests compare the
        // error list exactly while ignoring ordinary output.
        previousSink = Engine::Console::SetSink([this](Engine::ConsoleLevel level, std::string_view text) {
            (level == Engine::ConsoleLevel::Error ? consoleErrors : consoleLines).emplace_back(text);
        });
        // The fakes are bound under their interfaces, while the fixture keeps the concrete
        // pointers. A test can therefore change a fake after the scene is loaded and the widget
        // sees the change on a later frame.
        harness.Project().BindInstance<Interfaces::IMatchmakingService>(matchmaking);
        harness.Project().BindInstance<Interfaces::INakamaService>(nakama);
        harness.Project().BindInstance<Services::IConfigService>(config);
        harness.Project().BindInstance<Interfaces::IPlayerProgressService>(progress);
    }
    // The harness comes down while both recorders are still installed, so what is written during
    // that teardown still lands in live vectors. Restoring the sink afterwards drops the lambda
    // that points at this fixture.
    void TearDown() override {
        harness.Teardown();
        Engine::Console::SetSink(previousSink);
        Logging::Logger::SetInstance(nullptr);
    }

    // Loads a scene made by build, and runs its first frame.
    void LoadBuilt(const std::string& name, std::function<void(Engine::Scene::Scene&)> build) {
        // The callback is moved into the scene registry and runs when the scene is loaded, not
        // here. A failed ASSERT leaves only this helper: the test itself goes on, with the
        // pointers its callback should have filled still null.
        harness.Scenes().RegisterScene(name, std::move(build));
        ASSERT_TRUE(harness.LoadScene(name));
        harness.Step();
    }

    // Puts the label on a child carrying the exact name, under a root called name plus "Root";
    // "User" gives UserRoot/User. It returns a reference so that callers can keep the address for
    // later checks.
    static Text& LabelIn(Engine::Scene::Scene& scene, const char* name) {
        return GameObject::Create(name, &scene.CreateGameObject(std::string(name) + "Root").transform())
            .AddComponent<Text>();
    }

    // Feeds the five sample documents to the real config service and then checks that it counts
    // itself as loaded. Whether this runs before or after Build decides which path a test covers:
    // the values being there on the first frame, or arriving later.
    void LoadAllConfigs() {
        config->LoadGameConfig(ReadContent("some_config.json"));
        config->LoadAppConfig(ReadContent("app_config.json"));
        config->LoadEnemyConfig(ReadContent("enemy_config.json"));
        config->LoadPlayerConfig(ReadContent("player_config.json"));
        config->LoadMapsConfig(ReadContent("maps_config.json"));
        ASSERT_TRUE(config->IsConfigLoaded());
    }

    // Counts whole-line matches. Recorded lines have the form tag|message, so the tag must be part
    // of the argument, as in "DisplayConfigData|...".
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log->lines.begin(), log->lines.end(), line));
    }

    TestSupport::FrameHarness harness;
    std::shared_ptr<RecordingLogger> log = std::make_shared<RecordingLogger>();
    // The sink in force before the test, held so that TearDown can hand it back.
    Engine::Console::Sink previousSink;
    std::vector<std::string> consoleLines;
    std::vector<std::string> consoleErrors;
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
    std::shared_ptr<MatchTests::FakeNakamaService> nakama = std::make_shared<MatchTests::FakeNakamaService>();
    // The real service rather than a fake, so the widget tests also cover the reading of the
    // sample JSON.
    std::shared_ptr<Services::ConfigService> config = std::make_shared<Services::ConfigService>();
    std::shared_ptr<TestSupport::FakePlayerProgressService> progress =
        std::make_shared<TestSupport::FakePlayerProgressService>();
};

// Walks one overlay through no match, a long id, a short id and no match again. The suffix is at
// most the first six characters of the id: "abcdef123" becomes "abcdef", while "xyz" stays whole.
TEST_F(DeveloperWidgets, VersionOverlayAddsTheMatchHashWhileInAMatch) {
    const std::string version = Engine::Platform::Application::Version();
    Text* label = nullptr;
    LoadBuilt("Hub", [&label](Engine::Scene::Scene& scene) {
        label = &LabelIn(scene, "VersionText");
        label->gameObject().AddComponent<Ui::DisplayData::VersionOverlay>().SetVersionText(label);
    });
    EXPECT_EQ(label->GetText(), version);

    Network::MatchData match;
    match.MatchId = "abcdef123";
    // The fake holds its own copy of the match, so editing the local variable later has no effect
    // until it is assigned again, as is done below for "xyz".
    matchmaking->match = match;
    harness.Step();
    EXPECT_EQ(label->GetText(), version + " | abcdef");

    match.MatchId = "xyz";  // shorter than a hash: the whole id
    matchmaking->match = match;
    harness.Step();
    EXPECT_EQ(label->GetText(), version + " | xyz");

    // Emptying the optional stands for leaving the match; the separator has to vanish together
    // with the hash.
    matchmaking->match.reset();
    harness.Step();
    EXPECT_EQ(label->GetText(), version);
}

// Enters and leaves the same scene three times. The overlay lives on in the persistent scene, so
// without a guard against duplicates there would be three of them at the end.
TEST_F(DeveloperWidgets, VersionOverlayStaysAloneWhenItsSceneIsEnteredAgain) {
    harness.Scenes().RegisterScene("Other", [](Engine::Scene::Scene&) {});
    for (int entry = 0; entry < 3; ++entry) {
        // The same scene name is registered anew on each pass, and each load asks for an overlay
        // again, which is what provokes the duplicates.
        LoadBuilt("Hub", [](Engine::Scene::Scene& scene) {
            Ui::DisplayData::DeveloperWidgets::AddVersionOverlay(scene);
        });
        // Leaving for an empty scene removes what belongs to Hub, so the search after the loop
        // finds just what persisted.
        ASSERT_TRUE(harness.LoadScene("Other"));
        harness.Step();
    }
    const auto overlays = Engine::Scene::Object::FindObjectsOfType<Ui::DisplayData::VersionOverlay>(true);
    ASSERT_EQ(overlays.size(), 1u);
    // Counting overlays alone would miss a duplicate whose component was removed but whose canvas
    // object stayed, so the roots are counted too.
    EXPECT_EQ(harness.Scenes().PersistentScene().RootCount(), 1u) << "no empty canvas copies left behind";

    // The one that stayed still follows the match.
    Network::MatchData match;
    // Nine characters, cut to "123456" in the text expected below.
    match.MatchId = "123456789";
    matchmaking->match = match;
    harness.Step();
    const auto* text = overlays[0]->gameObject().GetComponent<Text>();
    EXPECT_EQ(text->GetText(), Engine::Platform::Application::Version() + " | 123456");
}

// The overlay is made without SetVersionText. Comparing the whole error vector demands exactly one
// report, so a second message in that first frame would fail the test as well.
TEST_F(DeveloperWidgets, VersionOverlayWithoutItsLabelOnlyReports) {
    LoadBuilt("Hub", [](Engine::Scene::Scene& scene) {
        scene.CreateGameObject("Overlay").AddComponent<Ui::DisplayData::VersionOverlay>();
    });
    EXPECT_EQ(consoleErrors, (std::vector<std::string>{"VersionText не назначен в инспекторе!"}));
}

TEST_F(DeveloperWidgets, SingleLabelsShowVersionBackendHostAndUser) {
    // The sign-in comes before the scene is built because the checks follow a single frame, with
    // no later step in which the user label could catch up.
    nakama->SignIn("user-42");
    Text* version = nullptr;
    Text* backend = nullptr;
    Text* user = nullptr;
    LoadBuilt("Hub", [&](Engine::Scene::Scene& scene) {
        version = &LabelIn(scene, "Version");
        version->gameObject().AddComponent<Ui::DisplayData::DisplayVersion>().SetText(version);
        backend = &LabelIn(scene, "Backend");
        backend->gameObject().AddComponent<Ui::DisplayData::DisplayBackendUrl>().SetText(backend);
        user = &LabelIn(scene, "User");
        user->gameObject().AddComponent<Ui::DisplayData::DisplayUser>().SetText(user);
    });
    EXPECT_EQ(version->GetText(), Engine::Platform::Application::Version());
    // Keeps the next comparison from passing on two empty strings.
    EXPECT_FALSE(Configs::BackendConfig::Host().empty());
    EXPECT_EQ(backend->GetText(), Configs::BackendConfig::Host());
    EXPECT_EQ(user->GetText(), "user-42");
    EXPECT_TRUE(consoleErrors.empty());
}

// Tells two cases apart: a service that is there but has no session gives a fixed text, while a
// missing service gives an error and leaves the label empty.
TEST_F(DeveloperWidgets, DisplayUserWithoutSessionSaysSoAndWithoutServiceReports) {
    Text* user = nullptr;
    LoadBuilt("Hub", [&](Engine::Scene::Scene& scene) {
        user = &LabelIn(scene, "User");
        user->gameObject().AddComponent<Ui::DisplayData::DisplayUser>().SetText(user);
    });
    EXPECT_EQ(user->GetText(), Ui::DisplayData::DisplayUser::NO_SESSION);

    // Made at run time and never injected: no service.
    GameObject& loose = GameObject::Create("Loose");
    // The object stays inactive while it is put together, so that the component already has its
    // label when activation runs it. No frame is stepped afterwards, which means the report has to
    // come from the activation itself.
    loose.SetActive(false);
    auto& orphan = GameObject::Create("User", &loose.transform()).AddComponent<Text>();
    loose.AddComponent<Ui::DisplayData::DisplayUser>().SetText(&orphan);
    loose.SetActive(true);
    EXPECT_EQ(orphan.GetText(), "");
    // The vector covers the whole test, so this also shows that the signed-out case above wrote no
    // error.
    EXPECT_EQ(consoleErrors, (std::vector<std::string>{"[NakamaServiceExample] Сервис не был инжектирован"}));
}

// The configuration widgets with labels for the three values and a list container.
class ConfigWidgets : public DeveloperWidgets {
protected:
    // Builds the configuration widgets around the given row template and runs their first frame.
    // The template is captured by value because the callback is stored by the scene manager and
    // should not depend on this call's parameter.
    void Build(Engine::Scene::SceneManager::Template rowTemplate) {
        LoadBuilt("Hub", [this, rowTemplate](Engine::Scene::Scene& scene) {
            Ui::DisplayData::DisplayConfigData::Fields fields;
            // Each label is assigned to the fixture and to the widget's fields in one go, so the
            // test reads the very objects the widget writes to.
            fields.someBoolValueText = boolText = &LabelIn(scene, "Bool");
            fields.someIntValueText = intText = &LabelIn(scene, "Int");
            fields.someStringValueText = stringText = &LabelIn(scene, "String");
            list = &scene.CreateGameObject("List").transform();
            // A child left in the container beforehand, to see whether filling the list clears out
            // old content.
            GameObject::Create("Stale", list);
            fields.listContainer = list;
            fields.listItemPrefab = rowTemplate;
            GameObject& object = scene.CreateGameObject("Config");
            auto& data = object.AddComponent<Ui::DisplayData::DisplayConfigData>();
            data.SetFields(std::move(fields));
            // The manager sits on the same object as the display and is told of it explicitly. It
            // is the part that notices a loaded config and asks for the display.
            manager = &object.AddComponent<Ui::DisplayData::ConfigDisplayManager>();
            manager->SetDisplayConfigData(&data);
        });
    }
    // Collects the first Text found under each child, in list order. Children without a Text are
    // passed over, so the result can be shorter than ChildCount; compare ChildCount when the
    // number of children matters.
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> texts;
        for (std::size_t index = 0; index < list->ChildCount(); ++index) {
            if (const auto* text = list->GetChild(index).gameObject().GetComponentInChildren<Text>()) {
                texts.push_back(text->GetText());
            }
        }
        return texts;
    }

    // These point into the Hub scene and are filled by Build, so they are null before it.
    Text* boolText = nullptr;
    Text* intText = nullptr;
    Text* stringText = nullptr;
    Engine::Scene::Transform* list = nullptr;
    Ui::DisplayData::ConfigDisplayManager* manager = nullptr;
};

// A row with one bare label and no ConfigItemDisplay. The whole item then goes into that label as
// one line, such as "ID:seed_box, Price:40, PriceType:0, Count:12, Type:2".
void PlainRow(GameObject& root) {
    GameObject::Create("Label", &root.transform()).AddComponent<Text>();
}

// Builds before anything is loaded, so the first frame has to log the "not loaded yet" line and
// leave the labels empty. Loading followed by one frame must then fill them without a call from
// the test.
TEST_F(ConfigWidgets, ShowTheSampleDocumentOnceItIsLoadedAndOnlyOnce) {
    Build(PlainRow);
    EXPECT_EQ(Count("DisplayConfigData|Конфиг еще не загружен! Попробуйте позже."), 1);
    EXPECT_EQ(boolText->GetText(), "");

    LoadAllConfigs();
    harness.Step();
    EXPECT_TRUE(manager->WasConfigLoaded());
    EXPECT_EQ(boolText->GetText(), "True");
    EXPECT_EQ(intText->GetText(), "42");
    EXPECT_EQ(stringText->GetText(), "Добро пожаловать в убежище");
    EXPECT_EQ(RowTexts(),
              (std::vector<std::string>{"ID:starter_pack, Price:100, PriceType:0, Count:5, Type:1",
                                        "ID:coin_bundle, Price:250, PriceType:1, Count:1000, Type:0",
                                        "ID:seed_box, Price:40, PriceType:0, Count:12, Type:2"}))
        << "the stale child is gone";
    // Exactly one: the display must not be repeated on later frames once the config has been
    // shown.
    EXPECT_EQ(Count("DisplayConfigData|Конфиг отображен в UI"), 1);

    // A later load of another document is not shown by itself, only when asked.
    config->LoadGameConfig(
        R"({"someBoolValue": false, "someIntValue": 7, "someList": [], "someStringValue": "x"})");
    // Several frames rather than one, to show that the old values really stay and are not just
    // late in changing.
    harness.Step(3);
    EXPECT_EQ(intText->GetText(), "42");
    // After the refresh, one frame is enough for the second document to show: 42 turns to 7,
    // "True" to "False", and the empty someList leaves no row texts.
    manager->ForceRefresh();
    harness.Step();
    EXPECT_EQ(intText->GetText(), "7");
    EXPECT_EQ(boolText->GetText(), "False");
    EXPECT_TRUE(RowTexts().empty());
}

// A row with a ConfigItemDisplay on its root and three labels as direct children. The test looks
// the children up by these names, so renaming one here breaks the lookup there.
void ItemRow(GameObject& root) {
    Ui::DisplayData::ConfigItemDisplay::Labels labels;
    labels.idText = &GameObject::Create("Id", &root.transform()).AddComponent<Text>();
    labels.priceText = &GameObject::Create("Price", &root.transform()).AddComponent<Text>();
    labels.rewardTypeText = &GameObject::Create("RewardType", &root.transform()).AddComponent<Text>();
    root.AddComponent<Ui::DisplayData::ConfigItemDisplay>().SetLabels(labels);
}

// The config is loaded before the build, so the rows exist after the first frame and no further
// step is needed.
TEST_F(ConfigWidgets, RowsWithAnItemDisplayShowEachFieldOnItsOwnLabel) {
    LoadAllConfigs();
    Build(ItemRow);
    // Three items in the document and three children: the stale child put in by Build has been
    // removed. The ASSERT also guards the access to index 1 below.
    ASSERT_EQ(list->ChildCount(), 3u);
    const GameObject& second = list->GetChild(1).gameObject();
    const auto* display = second.GetComponent<Ui::DisplayData::ConfigItemDisplay>();
    EXPECT_EQ(display->GetCurrentItem().id, "coin_bundle");
    EXPECT_EQ(second.transform().Find("Id")->gameObject().GetComponent<Text>()->GetText(), "ID:coin_bundle");
    EXPECT_EQ(second.transform().Find("Price")->gameObject().GetComponent<Text>()->GetText(), "Price:250");
    EXPECT_EQ(second.transform().Find("RewardType")->gameObject().GetComponent<Text>()->GetText(),
              "Reward Type:0");
}

// An empty template must not hold back the three values; only the list is given up.
TEST_F(ConfigWidgets, WithoutRowTemplateTheValuesShowAndTheListWarns) {
    LoadAllConfigs();
    Build({});
    EXPECT_EQ(intText->GetText(), "42");
    // At least one warning is asked for and the exact number is left open.
    EXPECT_GT(Count("DisplayConfigData|listContainer или listItemPrefab не назначены!"), 0);
    // The one child is the stale one. Without a template the container is left as it was, not
    // cleared.
    EXPECT_EQ(list->ChildCount(), 1u);
}

// One action on a bed in a known state. canBefore and description are read before the action,
// while line, dugAfter and the colour are checked after it. line holds the message without the tag
// and prefix, which the test adds.
struct ActionCase {
    const char* name;
    bool dugBefore;
    const char* action;
    bool dugAfter;
    const char* line;
    bool canBefore;
    const char* description;
};

// The bed's type is "Garden"; description and CanInteract are those of the state before the action.
const ActionCase ACTION_CASES[] = {
    {"DigFresh", false, "dig", true, "Garden вскопан!", true, "Вскопать грядку"},
    {"DigInCapitals", false, "DIG", true, "Garden вскопан!", true, "Вскопать грядку"},
    {"DigDug", true, "Dig", true, "Garden уже вскопан!", false, "Уже вскопан"},
    {"PlantFresh", false, "plant", false, "Сначала нужно вскопать Garden!", false, "Сначала вскопайте"},
    {"PlantDug", true, "PLANT", true, "В Garden посажены семена!", true, "Посадить семена"},
    {"HarvestFresh", false, "harvest", false, "На Garden нечего собирать!", false, "Нечего собирать"},
    {"HarvestDug", true, "Harvest", false, "Урожай собран с Garden!", true, "Собрать урожай"},
    {"Talk", true, "talk", true, "Разговор с Garden!", true, "Поговорить"},
    {"Other", false, "Use", false, "Неизвестное действие: Use", false, "Взаимодействовать"},
};

// WithParamInterface adds GetParam to the existing fixture, so the parameterised cases keep its
// log and scene helpers.
class InteractableActions : public DeveloperWidgets, public ::testing::WithParamInterface<ActionCase> {};

// Runs one table row. For HarvestDug the bed is dug first, harvesting is offered, the harvest line
// is logged, and the bed ends undug and green.
TEST_P(InteractableActions, ActByStateAndRecolour) {
    const ActionCase& c = GetParam();
    Examples::InteractableExample* bed = nullptr;
    LoadBuilt("Hub", [&bed](Engine::Scene::Scene& scene) {
        bed = &scene.CreateGameObject("Bed").AddComponent<Examples::InteractableExample>();
    });
    // The dug state is reached through a real dig, since the test sets it no other way. The log is
    // emptied afterwards so that the exact comparison below sees just the line of the action under
    // test.
    if (c.dugBefore) {
        bed->Interact("dig");
        log->lines.clear();
    }
    // Asked before Interact, because the action may change the state these answers depend on: a
    // fresh bed allows "dig", a dug one does not.
    EXPECT_EQ(bed->CanInteract(c.action), c.canBefore);
    EXPECT_EQ(bed->GetActionDescription(c.action), c.description);
    bed->Interact(c.action);
    EXPECT_EQ(log->lines,
              (std::vector<std::string>{std::string("InteractableExample|[ExampleInteractable] ") + c.line}));
    EXPECT_EQ(bed->IsInteracted(), c.dugAfter);
    // The action is kept as it was spelled, even though it is matched without regard to case:
    // "DIG" digs and is still stored as "DIG". Refused and unknown actions are stored too.
    EXPECT_EQ(bed->LastAction(), c.action);
    const auto* renderer = bed->gameObject().GetComponent<Engine::Render::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The test gives the bed neither renderer nor sprite, so both come from the component itself.
    ASSERT_NE(renderer->GetSprite(), nullptr);
    EXPECT_EQ(renderer->GetSprite()->rect.width, 64.0f);
    // Blue for dug, green for not dug. The colour follows the state after the action, so a refused
    // "plant" on a fresh bed leaves it green.
    const Engine::Color expected = c.dugAfter ? Engine::Color{0, 0, 1, 1} : Engine::Color{0, 1, 0, 1};
    EXPECT_EQ(renderer->GetColor(), expected);
}

INSTANTIATE_TEST_SUITE_P(DeveloperWidgets, InteractableActions, ::testing::ValuesIn(ACTION_CASES),
                         TestSupport::ByName());

// Covers both sides of the sample: one warning while no progress is loaded, then ten lines once it
// is.
TEST_F(DeveloperWidgets, ProgressSampleLogsTheHeldProgressOrWarns) {
    LoadBuilt("Hub", [](Engine::Scene::Scene& scene) {
        scene.CreateGameObject("Sample").AddComponent<Examples::PlayerProgressExample>();
    });
    EXPECT_EQ(log->lines,
              (std::vector<std::string>{"PlayerProgressExample|Прогресс игрока еще не загружен!"}));

    // Drops the warning so that the indices below count from the second sample's first line.
    log->lines.clear();
    progress->loaded = true;
    progress->held->SetLevel(3);
    progress->held->SetCoins(120);
    progress->held->SetPlayerPosition({1.5f, -2.0f});
    progress->held->AddItem("sword", 2);
    progress->held->UnlockItem("shield");
    // A new scene with a new sample, since the first one already ran its check against the
    // unloaded progress.
    LoadBuilt("Other", [](Engine::Scene::Scene& scene) {
        scene.CreateGameObject("Sample").AddComponent<Examples::PlayerProgressExample>();
    });
    // Asserted before the indexing, which would otherwise run past the end of the vector.
    ASSERT_EQ(log->lines.size(), 10u);
    EXPECT_EQ(log->lines[0], "PlayerProgressExample|Player Progress Example:");
    EXPECT_EQ(log->lines[1], "PlayerProgressExample|Level: 3");
    EXPECT_EQ(log->lines[3], "PlayerProgressExample|Coins: 120");
    EXPECT_EQ(log->lines[4], "PlayerProgressExample|Position: (1.50, -2.00)");
    // The save time changes from run to run, so only the start of the line is compared; rfind with
    // position 0 works as a starts-with test.
    EXPECT_EQ(log->lines[6].rfind("PlayerProgressExample|Last Save: 20", 0), 0u) << log->lines[6];
    EXPECT_EQ(log->lines[7], "PlayerProgressExample|Sword count: 2");
    // No potion was added above, so an item the player lacks has to count as 0 rather than fail.
    EXPECT_EQ(log->lines[8], "PlayerProgressExample|Potion count: 0");
    EXPECT_EQ(log->lines[9], "PlayerProgressExample|Shield unlocked: True");
}

// Two strings of the same type meet here, one bound in the application container and one by the
// installer in the scene's own container. The greeting needs both, scene string first, so neither
// binding may hide the other.
TEST_F(DeveloperWidgets, GreeterJoinsTheStringsOfItsSceneAndTheApplication) {
    harness.Project().BindInstance<std::string>(std::make_shared<std::string>("Привет"));
    LoadBuilt("Hub", [](Engine::Scene::Scene& scene) {
        Examples::GreetInstaller().InstallBindings(scene.Container());
        scene.CreateGameObject("Greeter").AddComponent<Examples::Greeter>();
    });
    // Searches instead of comparing the whole vector, since other lines may be written to the
    // console as well.
    EXPECT_NE(std::find(consoleLines.begin(), consoleLines.end(), "Мир Привет"), consoleLines.end());
}

TEST_F(DeveloperWidgets, EchoFormWritesTheInputOrSaysItIsEmpty) {
    Engine::CanvasUi::InputField* field = nullptr;
    Engine::CanvasUi::Button* submit = nullptr;
    Text* display = nullptr;
    LoadBuilt("Hub", [&](Engine::Scene::Scene& scene) {
        GameObject& form = scene.CreateGameObject("Form");
        field = &GameObject::Create("Input", &form.transform()).AddComponent<Engine::CanvasUi::InputField>();
        submit = &GameObject::Create("Submit", &form.transform()).AddComponent<Engine::CanvasUi::Button>();
        display = &GameObject::Create("Display", &form.transform()).AddComponent<Text>();
        form.AddComponent<Tests::TestStartupScene>().SetFields(field, submit, display);
        // A second form without its button. It has to report the missing part, while the complete
        // form beside it stays silent, hence exactly one error below.
        scene.CreateGameObject("Broken").AddComponent<Tests::TestStartupScene>().SetFields(field, nullptr,
                                                                                           display);
    });
    EXPECT_EQ(consoleErrors,
              (std::vector<std::string>{"Один или несколько компонентов не привязаны в инспекторе!"}));
    // The click is handled within the call, so the text can be read without stepping a frame.
    submit->Click();
    EXPECT_EQ(display->GetText(), "Поле ввода пустое!");
    field->SetText("эхо");
    submit->Click();
    EXPECT_EQ(display->GetText(), "эхо");
}

// The widgets as the shelter shows them with --developer-widgets, drawn for people to look at.
TEST_F(DeveloperWidgets, ScreenshotOfTheDeveloperWidgets) {
    // The user, the config and the match are in place before the scene is built, so the picture
    // shows filled widgets rather than their empty states.
    nakama->SignIn("5f0c3c1e-user");
    LoadAllConfigs();
    Network::MatchData match;
    match.MatchId = "9b1e77d2a.nakama";
    matchmaking->match = match;
    Engine::Render::WindowDef def;
    def.width = 1280;
    def.height = 720;
    def.headless = true;
    Engine::Render::Window window(def);
    LoadBuilt("Shelter",
              [](Engine::Scene::Scene& scene) { Ui::DisplayData::DeveloperWidgets::AddTo(scene); });
    harness.Step();

    // The clear colour is repeated in the pixel count below and the two must stay equal; otherwise
    // the bare background would count as drawn.
    window.BeginFrame({0.10f, 0.12f, 0.10f, 1.0f});
    EXPECT_GT(Engine::CanvasUi::CanvasPass::Draw(window.GetRenderer()), 20u);
    window.Present();
    std::filesystem::create_directories(SCREENS_SCREENSHOT_DIR);
    const std::string path = std::string(SCREENS_SCREENSHOT_DIR) + "/developer_widgets.png";
    // Saved before the remaining checks, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(window.SaveScreenshot(path));
    // The frame has 1280 x 720 = 921600 pixels, so the widgets must cover roughly a ninth of it.
    // The bound is loose enough to survive small layout changes.
    EXPECT_GT(window.ReadPixels().CountPixelsDifferentFrom({0.10f, 0.12f, 0.10f, 1.0f}), 100000u);

    const auto* overlay = Engine::Scene::Object::FindObjectOfType<Ui::DisplayData::VersionOverlay>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->gameObject().GetComponent<Text>()->GetText(),
              Engine::Platform::Application::Version() + " | 9b1e77");
    const auto* rows = GameObject::Find("ConfigList");
    ASSERT_NE(rows, nullptr);
    // One row for each of the three items in the sample document.
    EXPECT_EQ(rows->transform().ChildCount(), 3u);
}

}  // namespace
}  // namespace ScreensTest
