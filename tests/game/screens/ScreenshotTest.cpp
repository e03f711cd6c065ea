/*
 * Puts the sign-in, hub, loading and update screens into chosen states and saves pictures of them
 * as PNG files. A test first fills the theme or binds a fake progress service where it needs one,
 * then makes the screen, drives it by clicks, typing or setters, and calls Shoot. Shoot renders
 * the state in portrait and landscape, reads the files back and checks their size and that enough
 * pixels differ. The theme, the driver and the container are shared through the fixture, so set-up
 * has to come before MakeScreen for the new screen to find it.
 */
#include "engine/platform/Image.h"
#include "engine/platform/Images.h"
#include "engine/ui/TextField.h"
#include "game/core/Data/PlayerProgress.h"
#include "game/screens/Auth/AuthScreenController.h"
#include "game/screens/Hub/HubScreenController.h"
#include "game/screens/LoadingScreen/LoadingScreenController.h"
#include "game/screens/LoadingScreen/LoadingScreenService.h"
#include "game/screens/Update/AppUpdatePrompt.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ScreensTest {
namespace {

// The background the devserver's theme serves for key, decoded as the theme's cache holds it.
std::shared_ptr<const Interfaces::ThemeBackground> ServerThemeBackground(const std::string& key) {
    // Reads straight from the content folder, with no server running. A file that cannot be opened
    // raises nothing here and simply gives an empty byte vector.
    std::ifstream file(ContentFolder() / "theme" / "backgrounds" / (key + ".jpg"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    auto image = Engine::Platform::Images::Decode(bytes);
    if (!image) {
        // Null makes UseServerTheme leave this key out, and its count check then fails.
        return nullptr;
    }
    auto background = std::make_shared<Interfaces::ThemeBackground>();
    background->name = "theme_" + key;
    background->image = std::move(*image);
    return background;
}

struct Orientation {
    const char* name;
    int width;
    int height;
};

constexpr Orientation ORIENTATIONS[] = {{"portrait", 1080, 1920}, {"landscape", 1920, 1080}};

// Renders the screens offscreen at phone sizes, with the server's theme and with the built-in pictures,
// and writes them under the build folder for people to look at.
class Screenshots : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        std::filesystem::create_directories(SCREENS_SCREENSHOT_DIR);
    }

    void UseServerTheme() {
        theme->loaded = true;
        for (const char* key : {"auth", "hub", "loading"}) {
            if (auto background = ServerThemeBackground(key)) {
                theme->backgrounds[key] = background;
            }
        }
        // The three keys are distinct, so one picture that does not decode leaves the map short.
        // An ASSERT in a helper ends the helper and marks the test failed, but the test body
        // carries on.
        ASSERT_EQ(theme->backgrounds.size(), 3u);
    }

    // Writes the current screen in both orientations; the picture must not be blank.
    void Shoot(const std::string& name) {
        for (const Orientation& orientation : ORIENTATIONS) {
            // The size is set before rendering, so each picture gets a layout of its own. The
            // driver stays at the last size, 1920 × 1080, so clicks after a Shoot land on the
            // landscape layout.
            driver.Resize(orientation.width, orientation.height);
            // The name "hub_returning" gives hub_returning_portrait.png and
            // hub_returning_landscape.png; using a name twice would overwrite the earlier pair.
            const std::string path =
                std::string(SCREENS_SCREENSHOT_DIR) + "/" + name + "_" + orientation.name + ".png";
            ASSERT_TRUE(driver.RenderToPng(path)) << driver.LastError();
            const Engine::Platform::Image picture = Engine::Platform::Image::LoadFromFile(path);
            ASSERT_EQ(picture.width, orientation.width);
            ASSERT_EQ(picture.height, orientation.height);
            // At four bytes a pixel, a fortieth of the byte count is a tenth of the pixels:
            // 8,294,400 bytes give a bound of 207,360 out of 2,073,600 pixels that must differ
            // from the top-left one.
            EXPECT_GT(picture.CountPixelsDifferentFrom(picture.At(0, 0)), picture.rgba.size() / 40) << path;
        }
    }
};

TEST_F(Screenshots, SignInScreen) {
    UseServerTheme();
    MakeScreen<Ui::Auth::AuthScreenController>("AuthScreen");
    Shoot("auth_main_empty");

    ASSERT_TRUE(driver.Type("login-email", "ranger@taiga.example"));
    ASSERT_TRUE(driver.Type("login-password", "secret"));
    ASSERT_TRUE(driver.Click("btn-login-submit"));
    metaserver->Fail("Неверная почта или пароль 🔒");
    harness.Step();
    // The e-mail field focused, with part of its text selected and the caret at its end.
    ASSERT_TRUE(driver.Click("login-email"));
    // The typed address has 20 characters and its domain starts at index 7, so the range covers
    // the whole domain and is given from right to left.
    driver.Find<Engine::Ui::TextField>("login-email")->SelectRange(20, 7);
    Shoot("auth_main_error");
}

TEST_F(Screenshots, SignInScreenRegisterPanelWithBuiltInBackground) {
    MakeScreen<Ui::Auth::AuthScreenController>("AuthScreen");
    ASSERT_TRUE(driver.Click("btn-register"));
    ASSERT_TRUE(driver.Type("register-email", "лис@тайга.рф"));
    Shoot("auth_register_builtin");
}

TEST_F(Screenshots, SignInScreenInEnglish) {
    UseServerTheme();
    Engine::L10n::LocalizationSettings::Get().SetSelectedLocale("en");
    MakeScreen<Ui::Auth::AuthScreenController>("AuthScreen");
    // The test gives no answer to this sign-in, so the picture is taken while the request is still
    // open.
    ASSERT_TRUE(driver.Click("btn-guest"));
    Shoot("auth_main_en_busy");
}

TEST_F(Screenshots, HubScreenOfAReturningPlayer) {
    UseServerTheme();
    auto progress = std::make_shared<FakePlayerProgressService>();
    progress->loaded = true;
    progress->held->SetLevel(7);
    progress->held->SetCoins(12340);
    // Bound before MakeScreen, so the service is already in the container when the hub's
    // controller is made.
    harness.Project().BindInstance<Interfaces::IPlayerProgressService>(progress);
    auto& hub = MakeScreen<Ui::Hub::HubScreenController>("HubScreen");
    hub.SetCoins(progress->held->Coins());
    hub.SetSeason("СЕЗОН 2", "Оттепель в тайге", 18, 45);
    Shoot("hub_returning");

    ASSERT_TRUE(driver.Click("menu-btn"));
    Shoot("hub_menu_open");
}

TEST_F(Screenshots, HubScreenOfANewPlayerWithBuiltInBackground) {
    auto progress = std::make_shared<FakePlayerProgressService>();
    progress->loaded = true;
    harness.Project().BindInstance<Interfaces::IPlayerProgressService>(progress);
    MakeScreen<Ui::Hub::HubScreenController>("HubScreen");
    Shoot("hub_new_builtin");
}

TEST_F(Screenshots, LoadingScreen) {
    auto shown =
        Ui::LoadingScreen::LoadingScreenService::Show("ЗАГРУЗКА КАРТЫ", "Берёзовая роща", "Загрузка тайлов…");
    // Show finishes over frames, not at once; the result is read after the completion check below.
    harness.Step(2);
    ASSERT_TRUE(shown.IsCompleted());
    shown.Result().Controller()->SetProgress(0.625f);
    Shoot("loading_builtin");
}

TEST_F(Screenshots, UpdatePromptOverTheHub) {
    auto progress = std::make_shared<FakePlayerProgressService>();
    progress->loaded = true;
    harness.Project().BindInstance<Interfaces::IPlayerProgressService>(progress);
    MakeScreen<Ui::Hub::HubScreenController>("HubScreen");
    // A local of the test body, so the prompt outlives the Shoot call that draws it over the hub.
    Ui::Update::AppUpdatePrompt prompt;
    ASSERT_TRUE(prompt.Show(
        "1.4.0", [] {}, [] {}));
    Shoot("update_prompt");
}

}  // namespace
}  // namespace ScreensTest
