/*
 * Follows a loading screen from the service's Show, through the handle it yields two frames later,
 * to its removal by HideAsync. Tests move the clock with harness.Step, because the screen has a
 * minimum time on display measured from the handle's ShownAt. The controller behind the handle
 * takes progress and status changes, and these are read back from the labels and the bar. The
 * final two tests contrast a screen made by the service with one placed in a scene, which gets its
 * background from the theme.
 */
#include "engine/platform/Image.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Label.h"
#include "game/screens/LoadingScreen/LoadingScreenController.h"
#include "game/screens/LoadingScreen/LoadingScreenService.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace ScreensTest {
namespace {

using Ui::LoadingScreen::LoadingScreenController;
using Ui::LoadingScreen::LoadingScreenHandle;
using Ui::LoadingScreen::LoadingScreenService;

class LoadingScreen : public ScreenFixture {
protected:
    // Waits out the two frames that Show needs and returns the finished handle. The check is an
    // EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    LoadingScreenHandle Show(std::string title = "ЗАГРУЗКА КАРТЫ", std::string mapName = "Шахта",
                             std::string status = "Скачиваем карту…") {
        auto shown = LoadingScreenService::Show(std::move(title), std::move(mapName), std::move(status));
        harness.Step(2);
        EXPECT_TRUE(shown.IsCompleted());
        return shown.Result();
    }

    // The handle's screen as the controller the service made.
    static LoadingScreenController* Screen(const LoadingScreenHandle& handle) {
        // The cast gives null once the handle has no controller, so the result is dereferenced
        // only while the screen is up.
        return dynamic_cast<LoadingScreenController*>(handle.Controller());
    }

    // Searches by object name and not through the handle, so a screen left behind by a handle that
    // has let go of it is still noticed.
    bool ScreenExists() {
        return Engine::Scene::GameObject::Find(LoadingScreenService::OBJECT_NAME) != nullptr;
    }
};

// The texts are in place before a single frame has run; the wait of two frames concerns only the
// completion of the handle.
TEST_F(LoadingScreen, ShowsTheTextsAtZeroAndCompletesTwoFramesLater) {
    auto shown = LoadingScreenService::Show("ЗАГРУЗКА КАРТЫ", "Шахта", "Скачиваем карту…");
    EXPECT_EQ(driver.Text("loading-title"), "ЗАГРУЗКА КАРТЫ");
    EXPECT_EQ(driver.Text("loading-map-name"), "Шахта");
    EXPECT_EQ(driver.Text("loading-status"), "Скачиваем карту…");
    EXPECT_EQ(driver.Text("loading-percent"), "0%");
    EXPECT_TRUE(driver.IsVisible("loading-root"));

    harness.Step();
    EXPECT_FALSE(shown.IsCompleted());
    harness.Step();
    ASSERT_TRUE(shown.IsCompleted());
    const LoadingScreenHandle handle = shown.Result();
    ASSERT_NE(handle.Controller(), nullptr);
    // Living in this scene is what lets the screen outlast a scene change.
    EXPECT_EQ(Screen(handle)->gameObject().scene().Name(), "DontDestroyOnLoad");
    // The start time is stamped when the handle completes, not when Show was called two frames
    // earlier.
    EXPECT_FLOAT_EQ(handle.ShownAt(), Engine::Time::Time::RealtimeSinceStartup());
}

// Empty arguments to Show mean "keep the markup's text", whereas an empty string given to
// SetStatus is taken literally and clears the line.
TEST_F(LoadingScreen, EmptyTextsKeepTheMarkupsAndALaterEmptyStatusEmptiesTheLine) {
    const LoadingScreenHandle handle = Show("", "", "");
    EXPECT_EQ(driver.Text("loading-title"), "ЗАГРУЗКА");
    EXPECT_EQ(driver.Text("loading-status"), "Подготовка…");
    Screen(handle)->SetStatus("");
    EXPECT_EQ(driver.Text("loading-status"), "");
}

struct ProgressCase {
    float progress;
    const char* percent;
    float width;
};

std::string ProgressCaseName(float progress) {
    // Streaming gives "0.125", where std::to_string would pad it to "0.125000"; CaseName then
    // replaces what a test name may not contain.
    std::ostringstream text;
    text << progress;
    return "Progress" + TestSupport::CaseName(text.str());
}

class LoadingScreenProgress : public LoadingScreen, public ::testing::WithParamInterface<ProgressCase> {};

// The label is rounded while the bar keeps the fraction. 12.5 and 62.5 go down to the even 12 and
// 62, 37.5 goes up to 38, and 0.996 reads 100% on a bar of 99.6 percent. Values below 0 or above 1
// are limited for both.
TEST_P(LoadingScreenProgress, RoundsHalvesToEvenAndClamps) {
    const LoadingScreenHandle handle = Show();
    Screen(handle)->SetProgress(GetParam().progress);
    EXPECT_EQ(driver.Text("loading-percent"), GetParam().percent);
    EXPECT_EQ(driver.Find("progress-fill")->InlineStyle().width,
              Engine::Ui::Length::Percent(GetParam().width));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingScreenProgress,
    ::testing::Values(ProgressCase{0.125f, "12%", 12.5f}, ProgressCase{0.375f, "38%", 37.5f},
                      ProgressCase{0.625f, "62%", 62.5f}, ProgressCase{0.5f, "50%", 50.0f},
                      ProgressCase{0.996f, "100%", 99.6f}, ProgressCase{-1.0f, "0%", 0.0f},
                      ProgressCase{2.0f, "100%", 100.0f}),
    [](const auto& testCase) { return ProgressCaseName(testCase.param.progress); });

// Which tip comes up is left open; it must belong to the controller's list and match what
// CurrentTip reports.
TEST_F(LoadingScreen, ShowsOneOfTheTips) {
    const LoadingScreenHandle handle = Show();
    const std::string tip = driver.Text("loading-tip");
    EXPECT_NE(std::find(LoadingScreenController::Tips.begin(), LoadingScreenController::Tips.end(), tip),
              LoadingScreenController::Tips.end())
        << tip;
    EXPECT_EQ(Screen(handle)->CurrentTip(), tip);
}

TEST_F(LoadingScreen, HidingRightAwayKeepsTheScreenForHalfASecond) {
    const LoadingScreenHandle handle = Show();
    auto hidden = handle.HideAsync();
    // 24 frames add up to 0.4 seconds, still short of the half second, so the hide has to be
    // waiting.
    harness.Step(24, 0.4 / 24);
    EXPECT_FALSE(hidden.IsCompleted());
    EXPECT_TRUE(ScreenExists());

    ASSERT_TRUE(harness.RunUntil([&hidden] { return hidden.IsCompleted(); }, 12));
    // One more frame lets the removal of the object take effect before it is searched for.
    harness.Step();
    EXPECT_FALSE(ScreenExists());
    EXPECT_EQ(handle.Controller(), nullptr);
    EXPECT_FALSE(driver.Exists("loading-root"));
    EXPECT_GE(Engine::Time::Time::RealtimeSinceStartup() - handle.ShownAt(),
              LoadingScreenHandle::MinDurationSeconds);
}

TEST_F(LoadingScreen, HidingLaterRemovesTheScreenWithoutWaiting) {
    const LoadingScreenHandle handle = Show();
    // A single frame of 0.75 seconds is longer than the minimum, so HideAsync completes within the
    // call itself.
    harness.Step(1, 0.75);
    auto hidden = handle.HideAsync();
    EXPECT_TRUE(hidden.IsCompleted());
    harness.Step();
    EXPECT_FALSE(ScreenExists());

    // A second hide finds nothing to remove.
    auto again = handle.HideAsync();
    EXPECT_TRUE(again.IsCompleted());
}

TEST_F(LoadingScreen, StaysShownWhileTheSceneUnderItIsReplaced) {
    harness.Scenes().RegisterScene("Raid",
                                   [](Engine::Scene::Scene& scene) { scene.CreateGameObject("RaidBoot"); });
    const LoadingScreenHandle handle = Show();
    ASSERT_TRUE(harness.LoadScene("Raid"));
    ASSERT_NE(handle.Controller(), nullptr);
    Screen(handle)->SetProgress(0.5f);
    EXPECT_TRUE(driver.IsVisible("loading-root"));
    EXPECT_EQ(driver.Text("loading-percent"), "50%");
}

// Hide and Show on the controller switch visibility alone: the object survives, and the same
// handle brings it back.
TEST_F(LoadingScreen, ShowAndHideSetTheDisplayOfTheRoot) {
    const LoadingScreenHandle handle = Show();
    Screen(handle)->Hide();
    EXPECT_FALSE(driver.IsVisible("loading-root"));
    Screen(handle)->Show();
    EXPECT_TRUE(driver.IsVisible("loading-root"));
}

TEST_F(LoadingScreen, AScreenMadeByTheHandleIsNotInjectedAndUsesTheBuiltInBackground) {
    theme->loaded = true;
    theme->backgrounds["loading"] = FakeThemeService::Solid("loading", 200, 0, 0);
    const LoadingScreenHandle handle = Show();
    // The theme has a matching image ready, yet it is never asked. The width of 1024 checked below
    // then belongs to the built-in picture, as the theme's image is 64 wide.
    EXPECT_TRUE(theme->asked.empty());
    const auto& background = driver.Find("loading-bg")->InlineStyle().backgroundImage;
    ASSERT_TRUE(background.has_value());
    ASSERT_NE(background->image, nullptr);
    EXPECT_EQ(background->image->width, 1024);
}

TEST_F(LoadingScreen, AScreenPlacedInASceneTakesTheThemeImage) {
    theme->loaded = true;
    theme->backgrounds["loading"] = FakeThemeService::Solid("loading", 200, 0, 0);
    Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create("PlacedLoadingScreen");
    // Kept inactive until the document, the controller and the injection are in place, so that the
    // screen already has its theme service when it is activated.
    object.SetActive(false);
    auto& document = object.AddComponent<Ui::UIDocument>();
    document.SetPanelSettings(Engine::Ui::UiResources::LoadPanelSettings("UI/PanelSettings"));
    auto& screen = object.AddComponent<LoadingScreenController>();
    harness.Scenes().ActiveScene().InjectGameObject(object);
    object.SetActive(true);

    const auto& background = driver.Find("loading-bg")->InlineStyle().backgroundImage;
    ASSERT_TRUE(background.has_value());
    ASSERT_NE(background->image, nullptr);
    EXPECT_EQ(background->image->width, 64);
    // The red value of 200 comes back as a fraction of 255, which shows that the pixels are the
    // fake theme's own.
    EXPECT_EQ(background->image->At(0, 0).r, 200.0f / 255.0f);
    screen.SetProgress(1.0f);
    EXPECT_EQ(driver.Text("loading-percent"), "100%");
}

}  // namespace
}  // namespace ScreensTest
