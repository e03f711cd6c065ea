/*
 * Exercises the shared screen base class through a small probe screen that counts its bindings and
 * clicks. The probe is built on an inactive object, given its services, then activated; activation
 * loads the markup and panel settings and leads to the binding, at once or a frame later. The
 * tests vary the theme, the resource folder and the screen definition, and read the result from
 * the probe's counters, the console and the driver's view of the tree.
 */
#include "engine/core/Console.h"
#include "engine/platform/Image.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/UiResources.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/screens/Common/ScreenController.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ScreensTest {
namespace {

// A screen of the shared pattern that binds the sign-in markup's background and guest button.
class ProbeScreen final : public Ui::ScreenController {
public:
    // The key can be replaced so that a test can ask for a picture that neither the theme nor the
    // built-in content has.
    explicit ProbeScreen(Ui::ScreenDef screenDef, std::string key = "auth")
        : ScreenController(std::move(screenDef)), backgroundKey(std::move(key)) {}

    void Inject(Engine::Di::Container& container) override {
        // Held as a shared pointer because the binding passes on only the raw one. It stays null
        // on a probe that was never injected, and the binding still goes through.
        themeService = container.TryResolve<Interfaces::IThemeService>();
    }

    int binds = 0;
    int clicks = 0;

protected:
    void Bind() override {
        ++binds;
        SetThemedBackground(Find("auth-bg"), themeService.get(), backgroundKey);
        BindClick(Find("btn-guest"), [this] { ++clicks; });
    }

private:
    std::shared_ptr<Interfaces::IThemeService> themeService;
    std::string backgroundKey;
};

// The defaults are the strict case: panel settings required, the long error line and binding
// during activation. The screen name picks the markup file, and "Probe" is the tag the log lines
// carry.
Ui::ScreenDef Def(std::string screenName,
                  Ui::PanelSettingsRule panelSettings = Ui::PanelSettingsRule::Required,
                  Ui::MissingMarkupLine line = Ui::MissingMarkupLine::Long,
                  Ui::BindingTime binding = Ui::BindingTime::AtOnce) {
    return Ui::ScreenDef{"Probe", std::move(screenName), panelSettings, line, binding};
}

class ScreenFramework : public ScreenFixture {
protected:
    // Does the same steps as the fixture's own helper, which cannot pass constructor arguments.
    // With binding at once, the probe is already bound, or has already given up, when this
    // returns.
    ProbeScreen& MakeProbe(Ui::ScreenDef def, std::string key = "auth") {
        Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create("Probe");
        object.SetActive(false);
        object.AddComponent<Ui::UIDocument>();
        ProbeScreen& screen = object.AddComponent<ProbeScreen>(std::move(def), std::move(key));
        harness.Scenes().ActiveScene().InjectGameObject(object);
        object.SetActive(true);
        return screen;
    }

    // Reads the inline style, so null means that no picture was set from code; the markup may
    // still have a look of its own.
    std::shared_ptr<const Engine::Platform::Image> BackgroundImage() {
        const auto& background = driver.Find("auth-bg")->InlineStyle().backgroundImage;
        return background ? background->image : nullptr;
    }
};

TEST_F(ScreenFramework, ALoadedThemeWithAnImageGivesTheBackground) {
    theme->loaded = true;
    // The 32 x 16 size tells this picture from the built-in one, which is 1024 wide.
    theme->backgrounds["auth"] = FakeThemeService::Solid("auth", 10, 200, 30, 32, 16);
    MakeProbe(Def("AuthScreen"));
    auto image = BackgroundImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(image->At(5, 5).g, 200.0f / 255.0f);
    EXPECT_EQ(image->At(5, 5).a, 1.0f);
}

TEST_F(ScreenFramework, ALoadedThemeWithoutTheImageFallsBackToTheBuiltInPicture) {
    theme->loaded = true;
    MakeProbe(Def("AuthScreen"));
    // The theme is asked exactly once, and its miss leads on to the built-in picture.
    EXPECT_EQ(theme->asked, std::vector<std::string>{"auth"});
    auto image = BackgroundImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1024);
}

TEST_F(ScreenFramework, AThemeThatIsNotLoadedIsNotAsked) {
    // The theme does hold a matching picture, so getting the built-in one shows that the loaded
    // flag is checked before the lookup.
    theme->backgrounds["auth"] = FakeThemeService::Solid("auth", 10, 200, 30);
    MakeProbe(Def("AuthScreen"));
    EXPECT_TRUE(theme->asked.empty());
    auto image = BackgroundImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1024);
}

TEST_F(ScreenFramework, WithoutAnyPictureTheMarkupsLookStays) {
    theme->loaded = true;
    MakeProbe(Def("AuthScreen"), "no_such_key");
    EXPECT_FALSE(driver.Find("auth-bg")->InlineStyle().backgroundImage.has_value());
}

TEST_F(ScreenFramework, MissingMarkupIsReportedInTheLongOrShortFormAndNothingIsBound) {
    // Activation writes the errors, so the capture has to be in place before either probe is made.
    Engine::ConsoleCapture console;
    ProbeScreen& longForm = MakeProbe(Def("NoSuchScreen"));
    ProbeScreen& shortForm =
        MakeProbe(Def("OtherMissing", Ui::PanelSettingsRule::Optional, Ui::MissingMarkupLine::Short));
    EXPECT_EQ(longForm.binds, 0);
    EXPECT_EQ(shortForm.binds, 0);
    EXPECT_TRUE(
        console.Contains("[Probe]</color> NoSuchScreen.uxml не найден во встроенных ресурсах (папка UI/)"));
    EXPECT_TRUE(console.Contains("[Probe]</color> OtherMissing.uxml не найден"));
    // The long line contains the short one up to this word, so only its absence proves that the
    // short form was used.
    EXPECT_FALSE(console.Contains("OtherMissing.uxml не найден во"));
}

// A resource folder that has a markup document but no panel settings.
class ScreenFrameworkWithoutPanelSettings : public ScreenFramework {
protected:
    void SetUp() override {
        // The base setup points the resource root at the game's content, so it has to run before
        // the root is moved to this folder.
        ScreenFramework::SetUp();
        folder = std::filesystem::temp_directory_path() / ("screens-no-panel-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "UI");
        // The markup carries both names the probe looks up, and the fixed height gives the button
        // an area to click.
        std::ofstream(folder / "UI" / "Tiny.uxml")
            << "<ui:UXML xmlns:ui=\"UnityEngine.UIElements\"><ui:Button name=\"btn-guest\" text=\"go\" "
               "style=\"height: 60px;\" /><ui:VisualElement name=\"auth-bg\" /></ui:UXML>";
        Engine::Ui::UiResources::SetRoot(folder);
    }
    void TearDown() override {
        // The root leaves the folder before the folder is deleted, and the base teardown runs with
        // the game's content in place.
        Engine::Ui::UiResources::SetRoot(ContentFolder());
        ScreenFramework::TearDown();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(ScreenFrameworkWithoutPanelSettings, RequiredPanelSettingsStopTheScreen) {
    Engine::ConsoleCapture console;
    ProbeScreen& longForm = MakeProbe(Def("Tiny"));
    ProbeScreen& shortForm = MakeProbe(Def("Tiny", Ui::PanelSettingsRule::RequiredShort));
    EXPECT_EQ(longForm.binds, 0);
    EXPECT_EQ(shortForm.binds, 0);
    // The short text is also the start of the long one. The long pattern therefore matches one
    // line and the short pattern two, one from each probe.
    EXPECT_EQ(console.Count("PanelSettings не найдены во встроенных ресурсах (папка UI/)"), 1u);
    EXPECT_EQ(console.Count("PanelSettings не найдены"), 2u);
}

TEST_F(ScreenFrameworkWithoutPanelSettings, OptionalPanelSettingsLetTheScreenBindSilently) {
    Engine::ConsoleCapture console;
    ProbeScreen& screen = MakeProbe(Def("Tiny", Ui::PanelSettingsRule::Optional));
    EXPECT_EQ(screen.binds, 1);
    EXPECT_FALSE(console.Contains("PanelSettings"));
}

TEST_F(ScreenFrameworkWithoutPanelSettings, SettingsGivenByTheSceneAreKept) {
    Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create("Probe");
    object.SetActive(false);
    // Assembled by hand because the settings must be on the document before activation. With them
    // in place, the required rule is met although the folder has none.
    object.AddComponent<Ui::UIDocument>().SetPanelSettings(driver.DefaultPanelSettings());
    ProbeScreen& screen = object.AddComponent<ProbeScreen>(Def("Tiny"));
    object.SetActive(true);
    EXPECT_EQ(screen.binds, 1);
    ASSERT_TRUE(driver.Click("btn-guest")) << driver.LastError();
    EXPECT_EQ(screen.clicks, 1);
}

TEST_F(ScreenFramework, BindingOneFrameLaterIgnoresClicksOfTheFirstFrame) {
    ProbeScreen& screen = MakeProbe(Def("AuthScreen", Ui::PanelSettingsRule::Required,
                                        Ui::MissingMarkupLine::Long, Ui::BindingTime::OneFrameLater));
    EXPECT_EQ(screen.binds, 0);
    // The markup is already on screen, so the click lands on the button and succeeds, but no
    // handler is attached yet.
    ASSERT_TRUE(driver.Click("btn-guest"));
    EXPECT_EQ(screen.clicks, 0);

    harness.Step();
    EXPECT_EQ(screen.binds, 1);
    ASSERT_TRUE(driver.Click("btn-guest"));
    EXPECT_EQ(screen.clicks, 1);
}

TEST_F(ScreenFramework, AScreenHiddenBeforeItsLateBindingStaysUnbound) {
    ProbeScreen& screen = MakeProbe(Def("AuthScreen", Ui::PanelSettingsRule::Required,
                                        Ui::MissingMarkupLine::Long, Ui::BindingTime::OneFrameLater));
    // Hiding drops the binding still pending from the first activation. Showing the screen again
    // schedules a new one, so two activations end in one binding and not two.
    screen.gameObject().SetActive(false);
    screen.gameObject().SetActive(true);
    harness.Step();
    EXPECT_EQ(screen.binds, 1);
    screen.gameObject().SetActive(false);
    // Once the screen is hidden, further frames do not bind it again.
    harness.Step(2);
    EXPECT_EQ(screen.binds, 1);
}

}  // namespace
}  // namespace ScreensTest
