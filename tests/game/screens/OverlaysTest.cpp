/*
 * Operates the profile and settings overlays through the UI driver and checks their texts,
 * classes, inline styles, close events, log output and scene changes. MakeScreen gives an overlay
 * that is already shown, or a hidden one when its last argument is false, and elements are then
 * looked up by name. The logout tests use the fake metaserver, whose answer is given by hand or
 * replaced by an exception, so the time before and after the reply can be checked apart. The last
 * test opens both overlays from the hub's own menu.
 */
#include "engine/core/Console.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "game/core/Logging/ILogger.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/Hub/HubScreenController.h"
#include "game/screens/Overlays/ProfileOverlayController.h"
#include "game/screens/Overlays/SettingsOverlayController.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ScreensTest {
namespace {

using Ui::Profile::ProfileOverlayController;
using Ui::Settings::SettingsOverlayController;

class Overlays : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Logout ends in a change to this scene. The tests only compare its name, so an empty
        // builder is enough.
        harness.Scenes().RegisterScene("MainMenu", [](Engine::Scene::Scene&) {});
    }

    void TearDown() override {
        // The logger instance is global and a test may have put its own recorder there. Clearing
        // it here also covers a test that an ASSERT ended early, so the recorder does not carry
        // over into the next test.
        Logging::Logger::SetInstance(nullptr);
        ScreenFixture::TearDown();
    }

    // Empty while no scene has been loaded, which is how the logout test shows that nothing has
    // moved yet.
    std::string ActiveScene() { return harness.Scenes().ActiveScene().Name(); }

    // A click on the bare backdrop: the screen's corner, well clear of the centred card.
    void ClickBackdrop() { driver.ClickAt(8.0f, 8.0f); }

    // The texts of the labels of each child of the named container, child by child.
    std::vector<std::vector<std::string>> ChildTexts(const std::string& container) {
        std::vector<std::vector<std::string>> rows;
        auto element = driver.Find(container);
        // A container that does not exist and one without children both give an empty result.
        if (!element) {
            return rows;
        }
        for (const auto& child : element->HierarchyChildren()) {
            std::vector<std::string> texts;
            // Labels are gathered from nested elements too, so a raid row whose name and result
            // sit in an inner box still comes out as one flat list of three texts.
            for (const auto& label : child->Query<Engine::Ui::Label>()) {
                texts.push_back(label->Text());
            }
            rows.push_back(texts);
        }
        return rows;
    }
};

// ---- Profile ----

TEST_F(Overlays, ProfileShowsThePlaceholderCardEveryTimeItIsShown) {
    auto& profile = MakeScreen<ProfileOverlayController>("ProfileOverlay", false);
    // A hidden overlay has no elements to find, which is also how the end of the loop checks that
    // Close took the card away.
    EXPECT_FALSE(driver.Exists("username"));

    // The second round is the real check: it expects the placeholders again after the first round
    // has overwritten the name, level and raids.
    for (int show = 0; show < 2; ++show) {
        profile.Show();
        EXPECT_TRUE(profile.gameObject().ActiveSelf());
        EXPECT_EQ(driver.Text("username"), "Игрок");
        EXPECT_EQ(driver.Text("level-text"), "Уровень 1");
        EXPECT_EQ(driver.Text("level-xp"), "0 / 1,000 XP");
        EXPECT_EQ(driver.Text("info-registered"), "—");
        const std::vector<std::vector<std::string>> tiles = {
            {"0", "Рейдов"}, {"0%", "Выживаемость"}, {"0", "K/D"}, {"0ч", "Время в игре"}, {"0", "Убийств"}};
        EXPECT_EQ(ChildTexts("stats-grid"), tiles);
        EXPECT_TRUE(ChildTexts("raids-list").empty());

        // What the setters wrote while shown is gone after the next show rebuilds the card.
        profile.SetUsername("Лис");
        profile.SetLevel(12, 4250, 12000);
        profile.SetRecentRaids({{"Шахта", "Выжил", "+120 XP", "raid-success"}});
        EXPECT_EQ(driver.Text("username"), "Лис");
        profile.Close();
        EXPECT_FALSE(driver.Exists("username"));
    }
}

TEST_F(Overlays, ProfileStatTilesCarryTheirColourAndClasses) {
    auto& profile = MakeScreen<ProfileOverlayController>("ProfileOverlay");
    const auto grid = driver.Find("stats-grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->HierarchyChildren().size(), 5u);
    // The second tile is the survival rate, whose value is coloured.
    const auto& tile = grid->HierarchyChildren()[1];
    EXPECT_TRUE(tile->ClassListContains("profile-stat"));
    ASSERT_EQ(tile->HierarchyChildren().size(), 2u);
    const auto& value = tile->HierarchyChildren()[0];
    EXPECT_TRUE(value->ClassListContains("profile-stat-value"));
    EXPECT_TRUE(tile->HierarchyChildren()[1]->ClassListContains("profile-stat-label"));
    // The colour sits on the value label as an inline style, apart from the classes checked above.
    ASSERT_TRUE(value->InlineStyle().color.has_value());
    EXPECT_FLOAT_EQ(value->InlineStyle().color->g, 0.718f);

    // The grid found before the call is checked again, so SetStats has to empty that same element,
    // and an empty list must remove the placeholder tiles rather than bring them back.
    profile.SetStats({});
    EXPECT_TRUE(grid->HierarchyChildren().empty());
}

TEST_F(Overlays, ProfileRaidRowsListTheRaidsInOrderWithTheResultColourClass) {
    auto& profile = MakeScreen<ProfileOverlayController>("ProfileOverlay");
    profile.SetRecentRaids({{"Шахта", "Выжил", "+120 XP", "raid-success"},
                            {"Берёзовая роща", "Погиб", "+15 XP", "raid-failure"}});
    const std::vector<std::vector<std::string>> rows = {{"Шахта", "Выжил", "+120 XP"},
                                                        {"Берёзовая роща", "Погиб", "+15 XP"}};
    EXPECT_EQ(ChildTexts("raids-list"), rows);
    // A row has two children: a left box with the location and the result, and the experience
    // label. The indexes below depend on that nesting.
    const auto row = driver.Find("raids-list")->HierarchyChildren()[1];
    EXPECT_TRUE(row->ClassListContains("profile-raid-row"));
    const auto& left = row->HierarchyChildren()[0];
    EXPECT_TRUE(left->ClassListContains("profile-raid-left"));
    const auto& result = left->HierarchyChildren()[1];
    EXPECT_TRUE(result->ClassListContains("profile-raid-result"));
    // The fourth field of a raid is used as a class on the result label. It is not shown as text,
    // which is why the expected rows above hold three strings for four fields.
    EXPECT_TRUE(result->ClassListContains("raid-failure"));
    EXPECT_TRUE(row->HierarchyChildren()[1]->ClassListContains("profile-raid-xp"));
}

// One call of SetLevel with the caption and bar width it must lead to. The width is currentXp /
// maxXp * 100, so 250 of 1000 gives 25 percent.
struct LevelCase {
    const char* name;
    int level;
    int currentXp;
    int maxXp;
    const char* xpText;
    float percent;
};

class ProfileLevel : public Overlays, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ProfileLevel, CaptionsAndBarFollowTheExperience) {
    const LevelCase& c = GetParam();
    auto& profile = MakeScreen<ProfileOverlayController>("ProfileOverlay");
    profile.SetLevel(c.level, c.currentXp, c.maxXp);
    EXPECT_EQ(driver.Text("level-text"), "Уровень " + std::to_string(c.level));
    EXPECT_EQ(driver.Text("level-xp"), c.xpText);
    // The fill is sized by an inline width in percent, so it follows the width of the bar around
    // it at any screen size.
    const auto width = driver.Find("level-bar-fill")->InlineStyle().width;
    ASSERT_TRUE(width.has_value());
    EXPECT_EQ(width->unit, Engine::Ui::LengthUnit::Percent);
    EXPECT_FLOAT_EQ(width->value, c.percent);
}

// A maximum of zero or below has no meaningful ratio and must give an empty bar, while the caption
// still prints the numbers as passed, as in "40 / -5 XP". The Grouped case checks the thousands
// separators and a fraction: 1234567 / 2000000 * 100 is 61.72835.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileLevel,
                         ::testing::Values(LevelCase{"Quarter", 3, 250, 1000, "250 / 1,000 XP", 25.0f},
                                           LevelCase{"NoMaximum", 1, 40, 0, "40 / 0 XP", 0.0f},
                                           LevelCase{"NegativeMaximum", 1, 40, -5, "40 / -5 XP", 0.0f},
                                           LevelCase{"Grouped", 42, 1234567, 2000000,
                                                     "1,234,567 / 2,000,000 XP", 61.72835f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Overlays, ProfileClosesOnTheCrossAndTheBareBackdropButNotOnTheCard) {
    auto& profile = MakeScreen<ProfileOverlayController>("ProfileOverlay");
    int closed = 0;
    // Counting the calls, rather than setting a flag, shows that one close raises the event
    // exactly once.
    profile.OnClosed += [&closed] { ++closed; };

    // Both elements lie inside the card, so these clicks must not be taken for clicks on the
    // backdrop around it.
    ASSERT_TRUE(driver.Click("username"));
    ASSERT_TRUE(driver.Click("stats-grid"));
    EXPECT_TRUE(profile.gameObject().ActiveSelf());
    EXPECT_EQ(closed, 0);

    ClickBackdrop();
    EXPECT_FALSE(profile.gameObject().ActiveSelf());
    EXPECT_EQ(closed, 1);

    // The subscription made before the first close has to survive hiding and showing, so the cross
    // brings the same counter to 2.
    profile.Show();
    ASSERT_TRUE(driver.Click("profile-close"));
    EXPECT_FALSE(profile.gameObject().ActiveSelf());
    EXPECT_EQ(closed, 2);
}

TEST_F(Overlays, ProfileUsesTheThemePictureForItsHeader) {
    theme->loaded = true;
    // The theme is filled before the overlay is made, because MakeScreen shows it at once and the
    // header picture is asked for then. Comparing the whole list of requests proves a single
    // request, for the overlay's own key.
    theme->backgrounds["profile"] = FakeThemeService::Solid("profile", 10, 200, 30);
    MakeScreen<ProfileOverlayController>("ProfileOverlay");
    EXPECT_EQ(theme->asked, std::vector<std::string>{"profile"});
    const auto image = driver.Find("profile-bg")->InlineStyle().backgroundImage;
    ASSERT_TRUE(image.has_value());
}

// ---- Settings ----

TEST_F(Overlays, SettingsOpensAndClosesLikeTheProfile) {
    auto& settings = MakeScreen<SettingsOverlayController>("SettingsOverlay", false);
    int closed = 0;
    settings.OnClosed += [&closed] { ++closed; };
    settings.Show();
    ASSERT_TRUE(driver.Exists("btn-logout"));

    ASSERT_TRUE(driver.Click("toggle-music-menu"));
    ClickBackdrop();
    EXPECT_FALSE(settings.gameObject().ActiveSelf());
    settings.Show();
    ASSERT_TRUE(driver.Click("settings-close"));
    EXPECT_FALSE(settings.gameObject().ActiveSelf());
    // One event came from the backdrop and one from the cross. The click on the music switch added
    // none.
    EXPECT_EQ(closed, 2);
}

TEST_F(Overlays, MusicSwitchFlipsTheFlagAndTheLookAndKeepsTheFlagAcrossShows) {
    auto& settings = MakeScreen<SettingsOverlayController>("SettingsOverlay");
    EXPECT_TRUE(settings.MusicMenuEnabled());
    EXPECT_TRUE(driver.HasClass("toggle-music-menu", "settings-toggle-on"));

    auto log = std::make_shared<RecordingLogger>();
    // Installed after the overlay is made, so the recorder holds only what the click writes, and
    // comparing the whole list proves there was one line.
    Logging::Logger::SetInstance(log);
    ASSERT_TRUE(driver.Click("toggle-music-menu"));
    EXPECT_FALSE(settings.MusicMenuEnabled());
    EXPECT_FALSE(driver.HasClass("toggle-music-menu", "settings-toggle-on"));
    EXPECT_EQ(log->lines, std::vector<std::string>{"SettingsOverlay|Музыка в меню: False"});

    // Reopened, the switch shows the value the component kept, not the markup's initial look.
    settings.Close();
    settings.Show();
    EXPECT_FALSE(settings.MusicMenuEnabled());
    EXPECT_FALSE(driver.HasClass("toggle-music-menu", "settings-toggle-on"));

    ASSERT_TRUE(driver.Click("toggle-music-menu"));
    EXPECT_TRUE(settings.MusicMenuEnabled());
    EXPECT_TRUE(driver.HasClass("toggle-music-menu", "settings-toggle-on"));
    // Only the last line is compared, so anything logged while closing and reopening does not
    // matter here.
    EXPECT_EQ(log->lines.back(), "SettingsOverlay|Музыка в меню: True");
}

TEST_F(Overlays, AccountRequestsAreOnlyLoggedAndLeaveTheOverlayOpen) {
    auto& settings = MakeScreen<SettingsOverlayController>("SettingsOverlay");
    Engine::ConsoleCapture console;
    ASSERT_TRUE(driver.Click("btn-reset-profile"));
    ASSERT_TRUE(driver.Click("btn-delete-account"));
    EXPECT_TRUE(console.Contains("Сброс профиля запрошен"));
    EXPECT_TRUE(console.Contains("Удаление аккаунта запрошено"));
    // Both buttons must stop at the log message: neither sends a request to the metaserver.
    EXPECT_TRUE(metaserver->calls.empty());
    EXPECT_TRUE(settings.gameObject().ActiveSelf());
}

TEST_F(Overlays, LogoutWaitsForTheServerThenReloadsTheMainMenuWhateverItSays) {
    MakeScreen<SettingsOverlayController>("SettingsOverlay");
    Engine::ConsoleCapture console;
    ASSERT_TRUE(driver.Click("btn-logout"));
    EXPECT_TRUE(console.Contains("Выход из аккаунта..."));
    ASSERT_EQ(metaserver->calls.size(), 1u);
    EXPECT_EQ(metaserver->calls[0].method, "logout");
    // Frames pass with no answer given, and the scene must not change. This tells waiting for the
    // reply apart from leaving after a short delay.
    harness.Step(3);
    EXPECT_EQ(ActiveScene(), "");

    // The answer is false on purpose: the main menu has to load even then.
    metaserver->FinishLogout(false);
    harness.Step(2);
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(Overlays, ALogoutRequestThatFailsOutrightStillReloadsTheMainMenu) {
    // Set before the click, so the logout call itself fails with this exception instead of waiting
    // for FinishLogout.
    metaserver->logoutFailure = std::make_exception_ptr(std::runtime_error("connection reset"));
    MakeScreen<SettingsOverlayController>("SettingsOverlay");
    Engine::ConsoleCapture console;
    ASSERT_TRUE(driver.Click("btn-logout"));
    harness.Step(2);
    // The request was attempted once and not repeated after the failure, and the text of the
    // exception reaches the console.
    EXPECT_EQ(metaserver->CountOf("logout", ""), 1u);
    EXPECT_TRUE(console.Contains("connection reset"));
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

TEST_F(Overlays, LogoutWithoutAMetaserverStillReloadsTheMainMenu) {
    // Made without the scene's injection: no services at all.
    Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create("SettingsOverlay");
    object.AddComponent<Ui::UIDocument>();
    object.AddComponent<SettingsOverlayController>();
    ASSERT_TRUE(driver.Click("btn-logout"));
    harness.Step(2);
    // The fixture's metaserver still exists but was not handed to this component, so no call may
    // arrive there. The main menu must load without any reply to wait for.
    EXPECT_TRUE(metaserver->calls.empty());
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

// ---- Opened from the hub ----

TEST_F(Overlays, TheHubMenuOpensEachOverlayOverTheHub) {
    harness.Project().BindInstance<Interfaces::IPlayerProgressService>(
        std::make_shared<FakePlayerProgressService>());
    MakeScreen<Ui::Hub::HubScreenController>("HubScreen");
    // Both overlays start hidden, so only the hub's menu can be what shows them.
    auto& profile = MakeScreen<ProfileOverlayController>("ProfileOverlay", false);
    auto& settings = MakeScreen<SettingsOverlayController>("SettingsOverlay", false);

    ASSERT_TRUE(driver.Click("menu-btn"));
    ASSERT_TRUE(driver.Click("menu-profile"));
    EXPECT_TRUE(profile.gameObject().ActiveSelf());
    // The overlay is on top: a click on its card reaches the card, not the hub under it.
    ASSERT_TRUE(driver.Click("username"));
    EXPECT_TRUE(profile.gameObject().ActiveSelf());
    ClickBackdrop();
    EXPECT_FALSE(profile.gameObject().ActiveSelf());

    // The menu is opened again for the second item, now that the first overlay has been closed.
    ASSERT_TRUE(driver.Click("menu-btn"));
    ASSERT_TRUE(driver.Click("menu-settings"));
    EXPECT_TRUE(settings.gameObject().ActiveSelf());
    ASSERT_TRUE(driver.Click("settings-close"));
    EXPECT_FALSE(settings.gameObject().ActiveSelf());
}

}  // namespace
}  // namespace ScreensTest
