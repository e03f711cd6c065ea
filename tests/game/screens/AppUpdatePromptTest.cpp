/*
 * Shows the update prompt on a test screen, presses its buttons through the driver, and checks
 * both the callbacks and what happens when its markup cannot be found.
 */
#include "game/screens/Update/AppUpdatePrompt.h"

#include "engine/core/Console.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ScreensTest {
namespace {

using Ui::Update::AppUpdatePrompt;

class UpdatePrompt : public ScreenFixture {};

TEST_F(UpdatePrompt, ShowsTheVersionAndItsButtonsCallBackAndLaterTakesItOffAtOnce) {
    AppUpdatePrompt prompt;
    int updates = 0;
    int laters = 0;
    ASSERT_TRUE(prompt.Show(
        "2.0.1", [&] { ++updates; }, [&] { ++laters; }));
    EXPECT_EQ(driver.Text("app-update-title"), "Доступно обновление");
    EXPECT_EQ(driver.Text(AppUpdatePrompt::INFO_NAME), "Новая версия: 2.0.1");

    // Pressing update leaves the prompt open, so its info line can be reused to show download
    // progress.
    ASSERT_TRUE(driver.Click(AppUpdatePrompt::UPDATE_BUTTON)) << driver.LastError();
    prompt.SetInfo("Скачивание… 12%");
    EXPECT_EQ(driver.Text(AppUpdatePrompt::INFO_NAME), "Скачивание… 12%");
    EXPECT_EQ(updates, 1);

    ASSERT_TRUE(driver.Click(AppUpdatePrompt::LATER_BUTTON)) << driver.LastError();
    EXPECT_EQ(laters, 1);
    EXPECT_FALSE(driver.Exists(AppUpdatePrompt::UPDATE_BUTTON)) << "off the panel within the click";
    EXPECT_TRUE(prompt.IsShown()) << "released by Close, outside the click";
    prompt.Close();
    EXPECT_FALSE(prompt.IsShown());
}

// Without its markup the prompt says it cannot show, so that the caller can offer the address another
// way instead of an empty overlay.
TEST_F(UpdatePrompt, WithoutItsMarkupNothingIsShown) {
    TestSupport::TempFolder resources;
    // The comma expression creates the UI folder while the arguments are evaluated, so it exists
    // before the copy starts. Panel settings are copied so that the markup is the missing piece.
    std::filesystem::copy_file(ContentFolder() / "UI" / "PanelSettings.json",
                               (std::filesystem::create_directories(resources.Path() / "UI"),
                                resources.Path() / "UI" / "PanelSettings.json"));
    Engine::Ui::UiResources::SetRoot(resources.Path());
    Engine::ConsoleCapture console;
    AppUpdatePrompt prompt;
    EXPECT_FALSE(prompt.Show(
        "2.0.1", [] {}, [] {}));
    EXPECT_FALSE(prompt.IsShown());
    EXPECT_TRUE(console.Contains("UI/AppUpdatePrompt.uxml")) << "the missing file is named";
    // The resource root is shared by the whole process, so it has to be put back or later tests
    // would look in the temporary folder.
    Engine::Ui::UiResources::SetRoot(ContentFolder());
}

}  // namespace
}  // namespace ScreensTest
