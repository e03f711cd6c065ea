/*
 * Drives the hub screen through simulated clicks and checks its captions, coin and season
 * displays, news cards, menu popup and logout. SetUp binds a fake progress service and registers
 * the destination scenes, and each test then shows the screen with ShowHub. Tests play the service
 * side by hand, finishing or failing a load or answering a logout, and step the harness so that
 * the outcome reaches the labels or the active scene. The fake's loads, resets and saves counters
 * reveal whether the screen asked for something that would overwrite a player's progress.
 */
#include "engine/core/Console.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "game/core/Data/PlayerProgress.h"
#include "game/screens/Hub/HubScreenController.h"
#include "game/screens/Overlays/IProfileOverlay.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace ScreensTest {
namespace {

using Ui::Hub::HubScreenController;

class HubScreen : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        progress = std::make_shared<FakePlayerProgressService>();
        // Bound ahead of ShowHub so that the controller works with this fake; the test keeps the
        // same pointer to steer it.
        harness.Project().BindInstance<Interfaces::IPlayerProgressService>(progress);
        // The builders add nothing, because the tests compare the name of the active scene and not
        // its contents.
        for (const char* scene : {"Shelter", "MainMenu"}) {
            harness.Scenes().RegisterScene(scene, [](Engine::Scene::Scene&) {});
        }
    }

    HubScreenController& ShowHub() { return MakeScreen<HubScreenController>("HubScreen"); }

    // The name is empty until one of the registered scenes has been loaded, which the logout tests
    // use as proof that no scene change took place.
    std::string ActiveScene() { return harness.Scenes().ActiveScene().Name(); }

    std::shared_ptr<FakePlayerProgressService> progress;
};

// One row of the caption table. resetOnStart feeds three checks at once: the reset count, the save
// count and the console line about a missing save.
struct CaptionCase {
    const char* name;
    // Applied to a default-made progress document, so a case lists just what sets it apart from a
    // new player.
    std::function<void(Data::PlayerProgress&)> edit;
    const char* startText;
    const char* startSubtitle;
    bool resetOnStart;
};

class HubScreenCaptions : public HubScreen, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(HubScreenCaptions, TellANewPlayerFromAReturningOneAndResetOnlyANewOne) {
    const CaptionCase& c = GetParam();
    // Must be in place before the screen is shown, since showing it starts the load. The load then
    // stays pending until FinishLoad, and the captions are read one step after that.
    progress->stored = std::make_shared<Data::PlayerProgress>();
    c.edit(*progress->stored);
    ShowHub();
    ASSERT_EQ(progress->loads, 1);
    progress->FinishLoad(true);
    harness.Step();

    EXPECT_EQ(driver.Text("start-text"), c.startText);
    EXPECT_EQ(driver.Text("start-subtitle"), c.startSubtitle);

    // Capturing starts right before the click, so the two messages checked below come from the
    // start button and not from the load.
    Engine::ConsoleCapture console;
    ASSERT_TRUE(driver.Click("btn-start-game"));
    EXPECT_EQ(progress->resets, c.resetOnStart ? 1 : 0);
    EXPECT_EQ(progress->saves, c.resetOnStart ? 1 : 0);
    EXPECT_EQ(console.Contains("Сохранений нет, начинаем новую игру"), c.resetOnStart);
    EXPECT_TRUE(console.Contains("Переход в убежище..."));
    harness.Step();
    EXPECT_EQ(ActiveScene(), "Shelter");
}

const auto NEW_GAME = "НАЧАТЬ ИГРУ";
const auto TO_SHELTER = "Перейти в убежище";
const auto CONTINUE = "ПРОДОЛЖИТЬ";

// The cases mark the border between a new and a returning player. A balance of -5 still counts as
// new, while a single coin is enough for "Монет 1" and the continue caption. Experience, an item,
// an unlock or a shelter level of 2 also make a player returning although the subtitle stays at
// level 1 and 0 coins, so the decision cannot be made from the two numbers shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, HubScreenCaptions,
    ::testing::Values(CaptionCase{"NewDocument", [](Data::PlayerProgress&) {}, NEW_GAME, TO_SHELTER, true},
                      CaptionCase{"NegativeCoins", [](Data::PlayerProgress& p) { p.SetCoins(-5); }, NEW_GAME,
                                  TO_SHELTER, true},
                      // A new game may start over a position or play time: nothing earned is lost.
                      CaptionCase{"OnlyAShelterPosition",
                                  [](Data::PlayerProgress& p) {
                                      p.SetLastShelterPosition({3.5f, -2.0f});
                                      p.SetPlayTime(120.0f);
                                  },
                                  NEW_GAME, TO_SHELTER, true},
                      CaptionCase{"OneShelterObject",
                                  [](Data::PlayerProgress& p) {
                                      // A default-made object is enough: its presence, not its
                                      // content, makes the player a returning one.
                                      p.AddShelterObject(std::make_shared<Data::ShelterObjectData>());
                                  },
                                  CONTINUE, "Уровень 1 · Монет 0", false},
                      CaptionCase{"LevelAndCoins",
                                  [](Data::PlayerProgress& p) {
                                      p.SetLevel(3);
                                      p.SetCoins(250);
                                  },
                                  CONTINUE, "Уровень 3 · Монет 250", false},
                      CaptionCase{"OnlyCoins", [](Data::PlayerProgress& p) { p.SetCoins(1); }, CONTINUE,
                                  "Уровень 1 · Монет 1", false},
                      CaptionCase{"Experience", [](Data::PlayerProgress& p) { p.SetExperience(10); },
                                  CONTINUE, "Уровень 1 · Монет 0", false},
                      CaptionCase{"AnItem", [](Data::PlayerProgress& p) { p.AddItem("berries", 2); },
                                  CONTINUE, "Уровень 1 · Монет 0", false},
                      // Earned progress that the fresh test once overlooked: a reset would lose it.
                      CaptionCase{"AnUnlockedItem", [](Data::PlayerProgress& p) { p.UnlockItem("axe"); },
                                  CONTINUE, "Уровень 1 · Монет 0", false},
                      CaptionCase{"AnUpgradedShelter", [](Data::PlayerProgress& p) { p.SetShelterLevel(2); },
                                  CONTINUE, "Уровень 1 · Монет 0", false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The load is left unanswered, so the screen cannot know yet whether a save exists. Start must
// still lead to the shelter, but without a reset or a save, which could replace progress that is
// merely slow to arrive.
TEST_F(HubScreen, StartBeforeTheProgressIsLoadedNeverResets) {
    ShowHub();
    ASSERT_TRUE(driver.Click("btn-start-game"));
    EXPECT_EQ(progress->resets, 0);
    EXPECT_EQ(progress->saves, 0);
    harness.Step();
    EXPECT_EQ(ActiveScene(), "Shelter");
}

// With the progress already held by the service, the subtitle is filled during the show itself: no
// load is requested and no step is needed before reading it.
TEST_F(HubScreen, LoadedProgressIsNotLoadedAgain) {
    progress->loaded = true;
    progress->held->SetLevel(4);
    ShowHub();
    EXPECT_EQ(progress->loads, 0);
    EXPECT_EQ(driver.Text("start-subtitle"), "Уровень 4 · Монет 0");
}

// A returning player whose progress could not be read must not be offered a new game, whether the
// load answered false or threw.
class HubScreenLoadFailure : public HubScreen, public ::testing::WithParamInterface<bool> {};

// Both ways of failing end in the same captions, and the start button stays clickable without
// resetting or saving. They differ in the console line, which carries the exception's text and so
// is expected for the throwing case alone.
TEST_P(HubScreenLoadFailure, ShowsTheFailureNotTheNewGameCaptions) {
    const bool throws = GetParam();
    Engine::ConsoleCapture console;
    ShowHub();
    if (throws) {
        progress->FailLoad("storage exploded");
    } else {
        progress->FinishLoad(false);
    }
    harness.Step();

    EXPECT_EQ(driver.Text("start-text"), HubScreenController::LOAD_FAILED_TEXT);
    EXPECT_EQ(driver.Text("start-subtitle"), HubScreenController::LOAD_FAILED_SUBTITLE);
    EXPECT_EQ(console.Contains("Не удалось обновить кнопку старта: storage exploded"), throws);
    ASSERT_TRUE(driver.Click("btn-start-game"));
    EXPECT_EQ(progress->resets, 0);
    EXPECT_EQ(progress->saves, 0);
}

INSTANTIATE_TEST_SUITE_P(Loads, HubScreenLoadFailure, ::testing::Values(false, true),
                         [](const auto& testCase) {
                             return std::string(testCase.param ? "Threw" : "AnsweredFalse");
                         });

struct CoinsCase {
    std::int32_t amount;
    const char* shown;
};

class HubScreenCoins : public HubScreen, public ::testing::WithParamInterface<CoinsCase> {};

// Amounts below 1000, negative ones included, are shown as they are. From 1000 on they are divided
// by 1000 and a zero decimal is dropped: 1500 gives "1.5k", 12340 gives 12.34 and so "12.3k",
// 250000 gives "250k".
TEST_P(HubScreenCoins, ShowsThousandsWithOneDecimalAtMost) {
    HubScreenController& hub = ShowHub();
    hub.SetCoins(GetParam().amount);
    EXPECT_EQ(driver.Text("coins-text"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, HubScreenCoins,
                         ::testing::Values(CoinsCase{0, "0"}, CoinsCase{999, "999"}, CoinsCase{-20, "-20"},
                                           CoinsCase{1000, "1k"}, CoinsCase{1500, "1.5k"},
                                           CoinsCase{12340, "12.3k"}, CoinsCase{250000, "250k"}),
                         [](const auto& testCase) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the minus sign of -20 has to be converted first.
                             return "Coins" + TestSupport::CaseName(std::to_string(testCase.param.amount));
                         });

TEST_F(HubScreen, SeasonFillsItsBarAndSurvivesAnEmptySeason) {
    HubScreenController& hub = ShowHub();
    hub.SetSeason("СЕЗОН 2", "Оттепель", 15, 60);
    EXPECT_EQ(driver.Text("season-tag"), "СЕЗОН 2");
    EXPECT_EQ(driver.Text("season-title"), "Оттепель");
    EXPECT_EQ(driver.Text("season-progress-text"), "День 15 из 60");
    auto fill = driver.Find("season-progress-fill");
    // Day 15 of 60 is 15 / 60 = 0.25 of the season, hence a quarter of the bar.
    EXPECT_EQ(fill->InlineStyle().width, Engine::Ui::Length::Percent(25.0f));

    // A season of zero days must not be divided by: the bar falls to 0 percent while the text
    // still repeats the numbers given. The same fill element is read again, so the bar is updated
    // in place.
    hub.SetSeason("СЕЗОН 0", "—", 3, 0);
    EXPECT_EQ(fill->InlineStyle().width, Engine::Ui::Length::Percent(0.0f));
    EXPECT_EQ(driver.Text("season-progress-text"), "День 3 из 0");
}

TEST_F(HubScreen, AddsTheThreeNewsCardsOnEveryShow) {
    HubScreenController& hub = ShowHub();
    auto expectCards = [this] {
        // Looked up on each call, so the second check sees the list as it stands after the screen
        // was switched off and on.
        auto list = driver.Find("news-list");
        auto cards = list->Query<Engine::Ui::VisualElement>({}, "hub-news-card");
        // Demanding exactly three also catches cards piling up over repeated shows. On failure
        // ASSERT_EQ leaves just this lambda, which is enough to protect the indexing below.
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_EQ(cards[0]->Q<Engine::Ui::Label>({}, "hub-news-card-title")->Text(), "Обновление 0.4.2");
        EXPECT_EQ(cards[1]->Q<Engine::Ui::Label>({}, "hub-news-date")->Text(), "Вчера");
        EXPECT_EQ(cards[2]->Q<Engine::Ui::Label>({}, "hub-news-desc")->Text(), "Двойные XP и монеты");
        EXPECT_EQ(cards[2]->Q<Engine::Ui::Label>({}, "hub-news-link")->Text(), "Читать →");
        EXPECT_NE(cards[0]->Q({}, "hub-news-header"), nullptr);
    };
    expectCards();
    hub.gameObject().SetActive(false);
    hub.gameObject().SetActive(true);
    expectCards();
}

// The popup's "hidden" class and IsMenuOpen describe the same state, so both are checked after
// each click to keep them from drifting apart.
TEST_F(HubScreen, TheMenuButtonTogglesThePopup) {
    HubScreenController& hub = ShowHub();
    EXPECT_TRUE(driver.HasClass("menu-popup", "hidden"));
    ASSERT_TRUE(driver.Click("menu-btn"));
    EXPECT_FALSE(driver.HasClass("menu-popup", "hidden"));
    EXPECT_TRUE(hub.IsMenuOpen());
    ASSERT_TRUE(driver.Click("menu-btn"));
    EXPECT_TRUE(driver.HasClass("menu-popup", "hidden"));
    EXPECT_FALSE(hub.IsMenuOpen());
}

TEST_F(HubScreen, AClickOutsideThePopupClosesItAndOneInsideDoesNot) {
    HubScreenController& hub = ShowHub();
    ASSERT_TRUE(driver.Click("menu-btn"));
    // The popup's own frame (between its entries) is inside it.
    const auto popup = driver.PixelBounds("menu-popup");
    // Half the width across and 4 pixels below the top edge, which lands on the frame and not on
    // an entry.
    driver.ClickAt(popup.x + popup.width / 2.0f, popup.y + 4.0f);
    EXPECT_TRUE(hub.IsMenuOpen());

    // The coin label serves as an arbitrary element outside the popup.
    ASSERT_TRUE(driver.Click("coins-text"));
    EXPECT_FALSE(hub.IsMenuOpen());
    EXPECT_TRUE(driver.HasClass("menu-popup", "hidden"));

    // With the popup closed, clicks elsewhere change nothing.
    ASSERT_TRUE(driver.Click("coins-text"));
    EXPECT_FALSE(hub.IsMenuOpen());
    EXPECT_TRUE(driver.HasClass("menu-popup", "hidden"));
}

// Being a component lets it sit on a game object, and implementing the interface lets the hub
// reach it without the real overlay controller.
class FakeProfileOverlay final : public Engine::Scene::Component, public Ui::IProfileOverlay {
public:
    int shown = 0;
    void Show() override { ++shown; }
};

// With no overlay in the scene, the entry closes the menu and logs a warning instead of failing.
// Once one exists, the same clicks call its Show exactly once.
TEST_F(HubScreen, ProfileEntryClosesTheMenuAndShowsTheOverlayOrWarns) {
    HubScreenController& hub = ShowHub();
    Engine::ConsoleCapture console;
    ASSERT_TRUE(driver.Click("menu-btn"));
    ASSERT_TRUE(driver.Click("menu-profile"));
    EXPECT_FALSE(hub.IsMenuOpen());
    EXPECT_TRUE(console.Contains("ProfileOverlayController не найден на сцене"));

    Engine::Scene::GameObject& overlayObject = Engine::Scene::GameObject::Create("ProfileOverlay");
    auto& overlay = overlayObject.AddComponent<FakeProfileOverlay>();
    // The overlay is deactivated before the click, so the hub's search has to include inactive
    // objects to find it.
    overlayObject.SetActive(false);
    ASSERT_TRUE(driver.Click("menu-btn"));
    ASSERT_TRUE(driver.Click("menu-profile"));
    EXPECT_EQ(overlay.shown, 1);

    ASSERT_TRUE(driver.Click("menu-btn"));
    ASSERT_TRUE(driver.Click("menu-settings"));
    EXPECT_TRUE(console.Contains("SettingsOverlayController не найден на сцене"));
    EXPECT_TRUE(driver.HasClass("menu-popup", "hidden"));
}

TEST_F(HubScreen, LogoutWaitsForTheServerThenReturnsToTheMainMenuWhateverItSays) {
    ShowHub();
    Engine::ConsoleCapture console;
    ASSERT_TRUE(driver.Click("menu-btn"));
    ASSERT_TRUE(driver.Click("menu-logout"));
    EXPECT_TRUE(console.Contains("Выход из аккаунта..."));
    ASSERT_EQ(metaserver->calls.size(), 1u);
    EXPECT_EQ(metaserver->calls[0].method, "logout");
    // Three frames without an answer must leave the scene alone: leaving depends on the reply, not
    // on elapsed frames.
    harness.Step(3);
    EXPECT_EQ(ActiveScene(), "");

    // A refused logout still leads to the main menu, so a server error cannot hold the player on
    // this screen.
    metaserver->FinishLogout(false);
    harness.Step(2);
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(HubScreen, ALogoutAnsweredAfterTheHubIsGoneTouchesNothing) {
    HubScreenController& hub = ShowHub();
    ASSERT_TRUE(driver.Click("menu-btn"));
    ASSERT_TRUE(driver.Click("menu-logout"));
    // The hub goes away while its logout request is still open. The late answer, though
    // successful, must then not load the main menu, so the active scene name stays empty.
    Engine::Scene::Object::Destroy(hub.gameObject());
    harness.Step();

    metaserver->FinishLogout(true);
    harness.Step(2);
    EXPECT_EQ(ActiveScene(), "");
}

}  // namespace
}  // namespace ScreensTest
