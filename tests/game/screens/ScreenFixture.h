#pragma once
#include "engine/di/Container.h"
#include "engine/l10n/LocaleSelectors.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiResources.h"
#include "game/screens/Common/UIDocument.h"
#include "tests/game/screens/ScreenFakes.h"
#include "tests/support/FakeMetaserver.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ScreensTest {

// The game's content folder (markup, styles, string table, backgrounds).
inline std::filesystem::path ContentFolder() {
    return SCREENS_CONTENT_DIR;
}

// Frames on a manual clock, a headless phone-sized window with the UI driver, the game's content and
// string table (Russian selected), fresh preferences, and fake services in the application container.
// Screens are made as the scenes store them: on an inactive object, injected, then activated.
class ScreenFixture : public ::testing::Test {
protected:
    explicit ScreenFixture(int width = 1080, int height = 1920) : driver(width, height) {}

    void SetUp() override {
        Engine::Ui::UiResources::SetRoot(ContentFolder());
        preferencesFile = std::filesystem::temp_directory_path() /
                          ("screens-prefs-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(preferencesFile);
        Engine::Platform::Preferences::SetShared(
            std::make_shared<Engine::Platform::Preferences>(preferencesFile));
        auto& localization = Engine::L10n::LocalizationSettings::Get();
        localization.SetStringTablesFolder(ContentFolder());
        localization.SetDefaultLocale("ru");
        if (initializeLocalization) {
            localization.Initialize();
        }
        metaserver = std::make_shared<TestSupport::FakeMetaserver>();
        theme = std::make_shared<FakeThemeService>();
        harness.Project().BindInstance<Interfaces::IMetaserverService>(metaserver);
        harness.Project().BindInstance<Interfaces::IThemeService>(theme);
    }

    void TearDown() override {
        harness.Teardown();
        std::filesystem::remove(preferencesFile);
    }

    // A screen T with its document on a new object of the active scene, injected, then activated
    // (when asked), as a scene stores and later shows it.
    template <class T>
    T& MakeScreen(const std::string& objectName, bool activate = true) {
        Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create(objectName);
        object.SetActive(false);
        object.AddComponent<Ui::UIDocument>();
        T& screen = object.AddComponent<T>();
        harness.Scenes().ActiveScene().InjectGameObject(object);
        if (activate) {
            object.SetActive(true);
        }
        return screen;
    }

    bool initializeLocalization = true;
    Engine::Ui::UiDriver driver;
    TestSupport::FrameHarness harness;
    std::shared_ptr<TestSupport::FakeMetaserver> metaserver;
    std::shared_ptr<FakeThemeService> theme;
    std::filesystem::path preferencesFile;
};

}  // namespace ScreensTest
