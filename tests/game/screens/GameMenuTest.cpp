/*
 * Opens, closes and leaves the in-game menu through Escape, its markup buttons and the on-screen
 * canvas button, starting from a map scene called Raid. The usual path is to make the controller,
 * step two frames until it is initialised, send input, and then check the open state, the recorded
 * log and the active scene. Leaving a match and logging out go to fakes that tests can hold open
 * or make fail, which is how overlapping clicks and errors are staged. The button tests reuse the
 * menu fixture and add canvas input on the same window.
 */
#include "engine/canvasui/Button.h"
#include "engine/canvasui/CanvasInput.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/render/Window.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRuntime.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/GameMenu/GameMenuController.h"
#include "game/screens/GameMenu/MenuButtonBridge.h"
#include "game/screens/interfaces/IMenuKeyClaim.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/support/FakeMatchmakingService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ScreensTest {
namespace {

using Ui::GameMenuController;

// The menu over a map scene, with the game's log recorded and the matchmaking service faked.
class GameMenu : public ScreenFixture {
protected:
    // This size is repeated by the button tests for the canvas output and the button's rectangle;
    // the three have to agree or the simulated clicks miss.
    GameMenu() : ScreenFixture(1920, 1080) {}

    // The base fixture goes first because the harness it provides is used here. Shelter and
    // MainMenu are empty destinations, needed so that the menu's scene changes have something to
    // load; Raid is where each test starts.
    void SetUp() override {
        ScreenFixture::SetUp();
        keyboard = &Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
        Logging::Logger::SetInstance(log);
        harness.Project().BindInstance<Interfaces::IMatchmakingService>(matchmaking);
        harness.Scenes().RegisterScene("Shelter", [](Engine::Scene::Scene&) {});
        harness.Scenes().RegisterScene("MainMenu", [](Engine::Scene::Scene&) {});
        harness.Scenes().RegisterScene("Raid", [](Engine::Scene::Scene&) {});
        ASSERT_TRUE(harness.LoadScene("Raid"));
    }

    void TearDown() override {
        Logging::Logger::SetInstance(nullptr);
        ScreenFixture::TearDown();
    }

    // The menu initialised and opened.
    GameMenuController& ReadyMenu() {
        auto& menu = MakeScreen<GameMenuController>("GameMenu");
        harness.Step(2);
        EXPECT_TRUE(menu.IsInitialized());
        menu.ToggleMenu();
        EXPECT_TRUE(menu.IsOpen());
        return menu;
    }

    // One press of Escape on the keyboard, the Menu action's keyboard binding.
    void PressEscape() {
        keyboard->QueueKey(Engine::Input::Key::Escape, true);
        Engine::Input::InputSystem::Update();
        keyboard->QueueKey(Engine::Input::Key::Escape, false);
        Engine::Input::InputSystem::Update();
    }

    // Matches whole lines including the "GameMenu|" tag.
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log->lines.begin(), log->lines.end(), line));
    }
    std::string ActiveScene() { return harness.Scenes().ActiveScene().Name(); }

    Engine::Input::Keyboard* keyboard = nullptr;
    std::shared_ptr<RecordingLogger> log = std::make_shared<RecordingLogger>();
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
};

// Goes from an early toggle, which must only warn, through open, closed and open again by Escape,
// and ends with the close button.
TEST_F(GameMenu, EscapeTogglesTheMenuOnceInitialisedAndOnlyWarnsBefore) {
    auto& menu = MakeScreen<GameMenuController>("GameMenu");
    // Before the first frame after the enable nothing is bound yet.
    menu.ToggleMenu();
    EXPECT_EQ(Count("GameMenu|ToggleMenu called but not initialized"), 1);
    EXPECT_FALSE(menu.IsOpen());

    harness.Step(2);
    ASSERT_TRUE(menu.IsInitialized());
    EXPECT_EQ(Count("GameMenu|GameMenu initialized successfully"), 1);
    EXPECT_FALSE(menu.IsOpen()) << "the menu starts closed";
    EXPECT_FALSE(driver.IsVisible("btn-logout"));

    PressEscape();
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_TRUE(driver.IsVisible("btn-logout"));
    PressEscape();
    EXPECT_FALSE(menu.IsOpen());

    // Opens the menu a third time, so that the close button has something to close.
    PressEscape();
    ASSERT_TRUE(driver.Click("btn-close")) << driver.LastError();
    EXPECT_FALSE(menu.IsOpen());
}

// A scene mode that Escape ends, as the shelter's placement: it claims the key while busy and ends on
// the frame's update, after the menu action has fired.
class EscapeEndedMode final : public Engine::Scene::Component, public Ui::IMenuKeyClaim {
public:
    // Set by the test in place of a real mode starting and ending.
    bool busy = true;
    bool ClaimsMenuKey() const override { return busy; }
};

TEST_F(GameMenu, EscapeThatEndsAClaimingModeLeavesTheMenuClosedAndTheNextOneOpensIt) {
    auto& menu = MakeScreen<GameMenuController>("GameMenu");
    harness.Step(2);
    ASSERT_TRUE(menu.IsInitialized());
    // The mode is added after the menu has initialised, so the menu has to look for claims when
    // the key is pressed and cannot rely on a list made at start.
    auto& mode = harness.Scenes().ActiveScene().CreateGameObject("Mode").AddComponent<EscapeEndedMode>();

    PressEscape();
    EXPECT_FALSE(menu.IsOpen()) << "the press belongs to the busy mode";
    mode.busy = false;
    PressEscape();
    EXPECT_TRUE(menu.IsOpen());
    mode.busy = true;
    PressEscape();
    EXPECT_TRUE(menu.IsOpen()) << "a claimed press does not close the menu either";
}

// Disabling has to undo the key binding, and enabling has to make it afresh. Initialisation again
// takes frames, hence the second Step(2).
TEST_F(GameMenu, ADisabledMenuReleasesItsInputAndRebindsOnTheNextEnable) {
    auto& menu = ReadyMenu();
    menu.gameObject().SetActive(false);
    EXPECT_FALSE(menu.IsInitialized());
    PressEscape();
    EXPECT_FALSE(menu.IsOpen());

    menu.gameObject().SetActive(true);
    harness.Step(2);
    ASSERT_TRUE(menu.IsInitialized());
    EXPECT_FALSE(menu.IsOpen()) << "a rebuilt menu starts closed";
    PressEscape();
    EXPECT_TRUE(menu.IsOpen()) << "one subscription after re-enabling, not two that cancel out";
}

// Holds the leave open while two more clicks arrive. The clicks reach the buttons but must be
// ignored until the first operation ends, whichever button they come from.
TEST_F(GameMenu, ReturnLeavesTheMatchOnceThenLoadsTheShelter) {
    ReadyMenu();
    matchmaking->inMatch = true;
    // Keeps the leave unfinished until FinishLeave is called, so the clicks below fall in the
    // middle of it.
    matchmaking->holdLeave = true;
    ASSERT_TRUE(driver.Click("btn-shelter")) << driver.LastError();
    ASSERT_TRUE(driver.Click("btn-shelter")) << driver.LastError();
    ASSERT_TRUE(driver.Click("btn-logout")) << driver.LastError();
    EXPECT_EQ(matchmaking->leaves, 1) << "one leave at a time, for both buttons";
    EXPECT_EQ(Count("GameMenu|Возврат на ферму..."), 1);

    matchmaking->FinishLeave();
    // The scene change takes effect with this frame, so the active scene is checked after it.
    harness.Step();
    EXPECT_EQ(Count("GameMenu|Покинули матч"), 1);
    EXPECT_EQ(ActiveScene(), "Shelter");
    EXPECT_TRUE(metaserver->calls.empty()) << "returning does not log out";
}

// inMatch is not set here, so the logout has to start at once, without a leave and without the
// line about having left.
TEST_F(GameMenu, LogoutOutsideAMatchSkipsTheLeaveAndGoesToTheMainMenu) {
    ReadyMenu();
    ASSERT_TRUE(driver.Click("btn-logout")) << driver.LastError();
    EXPECT_EQ(matchmaking->leaves, 0);
    EXPECT_EQ(Count("GameMenu|Покинули матч"), 0);
    ASSERT_EQ(metaserver->calls.size(), 1u);
    EXPECT_EQ(metaserver->calls[0].method, "logout");
    // The logout stays pending until the test finishes it. Even with false passed, the next frame
    // has to bring the main menu.
    metaserver->FinishLogout(false);
    harness.Step();
    EXPECT_EQ(Count("GameMenu|Разлогинились, переход на экран авторизации"), 1);
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

// The leave fails for both buttons, each with its own log text followed by the exception's
// message. The player stays in Raid, and a third try succeeds once the fault is lifted.
TEST_F(GameMenu, AFailedLeaveReportsAndLetsThePlayerTryAgain) {
    auto& menu = ReadyMenu();
    matchmaking->inMatch = true;
    matchmaking->leaveThrows = true;
    ASSERT_TRUE(driver.Click("btn-logout")) << driver.LastError();
    EXPECT_EQ(Count("GameMenu|Ошибка при выходе: leave exploded"), 1);
    // The busy state must be cleared on failure too, or the later clicks would be ignored like
    // those made during a pending leave.
    EXPECT_FALSE(menu.IsProcessing());
    EXPECT_TRUE(metaserver->calls.empty()) << "no logout after a failed leave";
    EXPECT_EQ(ActiveScene(), "Raid");

    ASSERT_TRUE(driver.Click("btn-shelter")) << driver.LastError();
    EXPECT_EQ(Count("GameMenu|Ошибка при возврате на ферму: leave exploded"), 1);
    // Failed attempts count as well: one from the logout button and one from the return button.
    EXPECT_EQ(matchmaking->leaves, 2);

    matchmaking->leaveThrows = false;
    ASSERT_TRUE(driver.Click("btn-shelter")) << driver.LastError();
    harness.Step();
    EXPECT_EQ(ActiveScene(), "Shelter");
}

// The menu is already open when the locale changes, so texts on display have to be replaced in
// place, not just when the menu is next built.
TEST_F(GameMenu, TextsFollowTheLanguage) {
    ReadyMenu();
    EXPECT_EQ(driver.Text("menu-title"), "Пауза");
    EXPECT_EQ(driver.Text("btn-logout"), "Выйти из аккаунта");
    EXPECT_EQ(driver.Text("btn-close"), "Продолжить");
    Engine::L10n::LocalizationSettings::Get().SetSelectedLocale("en");
    harness.Step();
    EXPECT_EQ(driver.Text("menu-title"), "Paused");
    EXPECT_EQ(driver.Text("btn-logout"), "Log out");
    EXPECT_EQ(driver.Text("btn-close"), "Resume");
    EXPECT_EQ(driver.Text("btn-shelter"), "В убежище") << "the return button has no localized text";
}

// The on-screen menu button over the scene, clicked with the mouse as the player does; the markup UI
// hears the events first, as in the program.
class MenuButton : public GameMenu {
protected:
    // Clicks the middle of the button: a rectangle starting at x 100 and 80 wide is hit at 140.
    // The events go through the window, so the markup UI can take them before the canvas does.
    // bridge must be set first.
    void ClickButton() {
        const auto rect = Engine::CanvasUi::RectTransform::ScreenRectOf(bridge->gameObject(), {1920, 1080});
        ASSERT_TRUE(rect.has_value());
        for (const auto type :
             {Engine::Events::EventType::MouseButtonDown, Engine::Events::EventType::MouseButtonUp}) {
            Engine::Events::Event event;
            event.type = type;
            event.button = Engine::Events::MouseButton::Left;
            event.x = rect->x + rect->width / 2.0f;
            event.y = rect->y + rect->height / 2.0f;
            driver.GetWindow().InjectEvent(event);
        }
    }

    // Built as a member initialiser, which runs after the base fixture and its driver exist. The
    // callback lets the canvas ask whether the pointer is over the markup. As a derived member,
    // the input is also destroyed before the driver it refers to.
    std::unique_ptr<Engine::CanvasUi::CanvasInput> input = [this] {
        auto made = std::make_unique<Engine::CanvasUi::CanvasInput>(
            driver.GetWindow(), [this] { return driver.Runtime().IsPointerOverUi(); });
        made->SetOutputSize(1920, 1080);
        return made;
    }();
    Ui::MenuButtonBridge* bridge = nullptr;
};

TEST_F(MenuButton, OpensTheMenuAndTogglesItBack) {
    auto& menu = MakeScreen<GameMenuController>("GameMenu");
    bridge = &Ui::MenuButtonBridge::AddMenuButton(harness.Scenes().ActiveScene());
    harness.Step(2);
    ASSERT_TRUE(menu.IsInitialized());
    // Brings the markup's layout up to date before the click, since whether the pointer is over it
    // decides if the canvas gets the event.
    driver.Layout();

    ClickButton();
    EXPECT_TRUE(menu.IsOpen()) << "the closed menu's markup leaves the click to the canvas";
    // Clicks the component directly, without window events, so the markup of the now open menu
    // plays no part in the closing toggle.
    bridge->gameObject().GetComponent<Engine::CanvasUi::Button>()->Click();
    EXPECT_FALSE(menu.IsOpen());
}

// Here the button is made before the menu, the other way round from the test above, so it cannot
// count on a menu being there when it is created.
TEST_F(MenuButton, DoesNothingWithoutAnActiveMenu) {
    bridge = &Ui::MenuButtonBridge::AddMenuButton(harness.Scenes().ActiveScene());
    auto& menu = MakeScreen<GameMenuController>("GameMenu");
    harness.Step(2);
    menu.gameObject().SetActive(false);
    ClickButton();
    EXPECT_FALSE(menu.IsOpen());
    // A toggle on an uninitialised menu would log this line. Its absence shows the button made no
    // call at all, which the closed state alone could not prove.
    EXPECT_EQ(Count("GameMenu|ToggleMenu called but not initialized"), 0)
        << "the inactive menu was not asked";
}

}  // namespace
}  // namespace ScreensTest
