/*
 * Renders the hub with an overlay on top into PNG files and fails when a picture has the wrong
 * size or is nearly one flat colour. Each test makes the hub first and the overlay second, puts
 * the overlay into a state, then calls Shoot under a name for that state. Shoot does the resizing,
 * rendering and reading back for both orientations, so a test gets two files per call. The profile
 * test fills the fake theme with pictures from the content folder, while the settings test leaves
 * the theme as the fixture made it.
 */
#include "engine/platform/Image.h"
#include "engine/platform/Images.h"
#include "game/screens/Hub/HubScreenController.h"
#include "game/screens/Overlays/ProfileOverlayController.h"
#include "game/screens/Overlays/SettingsOverlayController.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ScreensTest {
namespace {

// The background the devserver's theme serves for key, decoded as the theme's cache holds it.
std::shared_ptr<const Interfaces::ThemeBackground> ServerBackground(const std::string& key) {
    // A stream that failed to open yields no bytes instead of throwing, so a missing picture
    // reaches Decode as an empty vector.
    std::ifstream file(ContentFolder() / "theme" / "backgrounds" / (key + ".jpg"), std::ios::binary);
    // The extra parentheses around the first iterator matter: without them this line would declare
    // a function named bytes.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    auto image = Engine::Platform::Images::Decode(bytes);
    if (!image) {
        return nullptr;
    }
    auto background = std::make_shared<Interfaces::ThemeBackground>();
    background->name = "theme_" + key;
    background->image = std::move(*image);
    return background;
}

// Renders the overlays over the hub at phone sizes in both orientations, under the build folder.
class OverlayScreenshots : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        std::filesystem::create_directories(SCREENS_SCREENSHOT_DIR);
        auto progress = std::make_shared<FakePlayerProgressService>();
        progress->loaded = true;
        harness.Project().BindInstance<Interfaces::IPlayerProgressService>(progress);
    }

    void UseServerTheme() {
        theme->loaded = true;
        for (const char* key : {"hub", "profile"}) {
            // A picture that did not decode is left out of the map, and the size check below turns
            // that gap into a test failure.
            if (auto background = ServerBackground(key)) {
                theme->backgrounds[key] = background;
            }
        }
        ASSERT_EQ(theme->backgrounds.size(), 2u);
    }

    // Writes name_portrait.png and name_landscape.png, and leaves the driver at the landscape
    // size.
    void Shoot(const std::string& name) {
        struct Orientation {
            const char* name;
            int width;
            int height;
        };
        for (const Orientation& orientation :
             {Orientation{"portrait", 1080, 1920}, Orientation{"landscape", 1920, 1080}}) {
            driver.Resize(orientation.width, orientation.height);
            const std::string path =
                std::string(SCREENS_SCREENSHOT_DIR) + "/" + name + "_" + orientation.name + ".png";
            ASSERT_TRUE(driver.RenderToPng(path)) << driver.LastError();
            const Engine::Platform::Image picture = Engine::Platform::Image::LoadFromFile(path);
            ASSERT_EQ(picture.width, orientation.width);
            ASSERT_EQ(picture.height, orientation.height);
            // Guards against a blank render. At four bytes per pixel, size / 40 is a tenth of the
            // pixels: 1080 x 1920 gives 8,294,400 bytes, so more than 207,360 pixels must differ
            // from the top left one.
            EXPECT_GT(picture.CountPixelsDifferentFrom(picture.At(0, 0)), picture.rgba.size() / 40) << path;
        }
    }
};

TEST_F(OverlayScreenshots, ProfileOverTheHub) {
    UseServerTheme();
    MakeScreen<Ui::Hub::HubScreenController>("HubScreen");
    auto& profile = MakeScreen<Ui::Profile::ProfileOverlayController>("ProfileOverlay");
    Shoot("profile_placeholder");

    profile.SetUsername("Лис");
    profile.SetLevel(12, 4250, 12000);
    profile.SetRegisteredDate("12.03.2026");
    profile.SetRecentRaids({{"Шахта", "Выжил", "+120 XP", "raid-success"},
                            {"Берёзовая роща", "Погиб", "+15 XP", "raid-failure"}});
    Shoot("profile_filled");
}

TEST_F(OverlayScreenshots, SettingsOverTheHubWithBuiltInBackground) {
    MakeScreen<Ui::Hub::HubScreenController>("HubScreen");
    MakeScreen<Ui::Settings::SettingsOverlayController>("SettingsOverlay");
    Shoot("settings_music_on");
    ASSERT_TRUE(driver.Click("toggle-music-menu"));
    Shoot("settings_music_off");
}

}  // namespace
}  // namespace ScreensTest
