/*
 * Checks how the language is chosen at start, saved, restored and announced to labels and buttons.
 * The base fixture holds localization back, so a test can first seed preferences, locales and
 * listeners and then call Initialize, which asks the startup selectors in the order they were
 * added. A choice is followed from there, or from a button click, to the selected locale, the
 * preferences file and the text of a RefreshCurrentLocale label.
 */
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiDocument.h"
#include "game/screens/Localization/CustomLocaleSelector.h"
#include "game/screens/Localization/GamePushLocaleSelector.h"
#include "game/screens/Localization/LocaleButtonBehaviour.h"
#include "game/screens/Localization/RefreshCurrentLocale.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

namespace ScreensTest {
namespace {

using UI::Localizaton::LocaleButtonBehaviour;
using UI::Localizaton::RefreshCurrentLocale;

class LanguageSelection : public ScreenFixture {
protected:
    // Set in the constructor because it has to be known before ScreenFixture::SetUp runs; the
    // selectors must be registered before localization starts.
    LanguageSelection() { initializeLocalization = false; }

    void SetUp() override {
        ScreenFixture::SetUp();
        auto& localization = Engine::L10n::LocalizationSettings::Get();
        // The order counts: this selector is asked first, and the other one is consulted when it
        // offers no locale.
        localization.AddStartupSelector(std::make_shared<LocaleSelectors::GamePushLocaleSelector>());
        localization.AddStartupSelector(std::make_shared<LocaleSelectors::CustomLocaleSelector>());
    }

    // What the next start of the program reads from disk.
    std::string SavedOnDisk() {
        Engine::Platform::Preferences reopened(preferencesFile);
        return reopened.GetString("selected-locale", "<none>");
    }

    RefreshCurrentLocale& MakeRefresher() {
        return Engine::Scene::GameObject::Create("LanguageLabel").AddComponent<RefreshCurrentLocale>();
    }
};

// Neither selector offers a locale here, so localization falls back to "ru", and the step after
// initialization saves that result.
TEST_F(LanguageSelection, FirstStartSavesTheLanguageTheFacilityChose) {
    Engine::ConsoleCapture console;
    // Made before Initialize, so the label has to pick up the language chosen afterwards.
    RefreshCurrentLocale& refresher = MakeRefresher();
    ASSERT_TRUE(Engine::L10n::LocalizationSettings::Get().Initialize());

    EXPECT_EQ(Engine::L10n::LocalizationSettings::Get().SelectedLocale()->code, "ru");
    EXPECT_EQ(SavedOnDisk(), "ru");
    EXPECT_EQ(refresher.currentValue, "Русский");
    // The whole list is compared, so the order of the selector calls counts and an additional
    // message fails the test.
    const std::vector<std::string> expected = {
        "[GamePushLocaleSelector] \"GetStartupLocale\" is ignored on non-WebGL platform",
        "[CustomLocaleSelector] GetStartupLocale returns null",
        "[GamePushLocaleSelector] \"PostInitialization\" is ignored on non-WebGL platform",
        "[GamePushLocaleSelector] Saved current locale: \"ru\"",
        "[CustomLocaleSelector] PostInitialization",
    };
    EXPECT_EQ(console.Texts(), expected);
}

TEST_F(LanguageSelection, ASavedOfferedLanguageIsRestored) {
    auto& localization = Engine::L10n::LocalizationSettings::Get();
    // The saved code is honoured only if it is among the offered locales, so "ko" has to be added
    // before Initialize.
    for (const char* code : {"ru", "en", "ko"}) {
        localization.AddLocale({code, code});
    }
    Engine::Platform::Preferences::Shared().SetString("selected-locale", "ko");
    Engine::ConsoleCapture console;
    RefreshCurrentLocale& refresher = MakeRefresher();
    ASSERT_TRUE(localization.Initialize());

    EXPECT_EQ(localization.SelectedLocale()->code, "ko");
    EXPECT_EQ(refresher.currentValue, "한국어");
    EXPECT_TRUE(console.Contains("[GamePushLocaleSelector] Restored saved locale: \"ko\""));
    // Once the first selector has answered, the second is no longer asked for a start locale.
    EXPECT_FALSE(console.Contains("[CustomLocaleSelector] GetStartupLocale returns null"));
    EXPECT_EQ(SavedOnDisk(), "ko");
}

// "xx" is not an offered locale, so the fallback "ru" takes effect and replaces it on disk; the
// next start then no longer meets the unusable code.
TEST_F(LanguageSelection, ASavedLanguageNoLongerOfferedIsIgnoredAndOverwritten) {
    Engine::Platform::Preferences::Shared().SetString("selected-locale", "xx");
    Engine::ConsoleCapture console;
    ASSERT_TRUE(Engine::L10n::LocalizationSettings::Get().Initialize());
    EXPECT_EQ(Engine::L10n::LocalizationSettings::Get().SelectedLocale()->code, "ru");
    EXPECT_FALSE(console.Contains("Restored"));
    EXPECT_EQ(SavedOnDisk(), "ru");
}

// A label left subscribed in a world that is gone is never called from the next one.
TEST(LanguageChangeNotification, SubscribersOfAnEndedRuntimeAreNotTold) {
    int told = 0;
    {
        // The subscription is made while this runtime lives, and the closing brace ends it before
        // the trigger. The counter is declared outside, so the reference in the lambda would still
        // be valid if it were called.
        const Engine::Runtime ended;
        RefreshCurrentLocale::OnLanguageChangeEvent().Subscribe([&told] { ++told; });
    }
    RefreshCurrentLocale::TriggerLanguageChangeEvent();
    EXPECT_EQ(told, 0);
}

// "uk" and the empty code have no display name of their own and come back unchanged; the other ten
// map to the language's name for itself.
TEST(LanguageDisplayNames, NameTheTenLanguagesAndOtherCodesAsThemselves) {
    const std::pair<const char*, const char*> names[] = {
        {"en", "English"}, {"ru", "Русский"},  {"fr", "Français"},  {"de", "Deutsch"},
        {"es", "Español"}, {"it", "Italiano"}, {"pt", "Português"}, {"zh", "中文"},
        {"ja", "日本語"},  {"ko", "한국어"},   {"uk", "uk"},        {"", ""},
    };
    for (const auto& [code, name] : names) {
        EXPECT_EQ(RefreshCurrentLocale::GetLanguageDisplayName(code), name) << code;
    }
}

class LanguageButtons : public LanguageSelection {
protected:
    void SetUp() override {
        LanguageSelection::SetUp();
        // Localization is running before the buttons exist, so each must read the language in
        // force when it is enabled instead of waiting for a change.
        ASSERT_TRUE(Engine::L10n::LocalizationSettings::Get().Initialize());
        document = std::make_shared<Engine::Ui::UiDocument>();
        document->SetPanelSettings(driver.DefaultPanelSettings());
        document->Enable();
        russian = &AddButton("lang-ru", "ru");
        english = &AddButton("lang-en", "en");
    }

    LocaleButtonBehaviour& AddButton(const std::string& name, const std::string& code) {
        auto button = Engine::Ui::Make<Engine::Ui::Button>(code);
        button->SetName(name);
        button->Style().height = Engine::Ui::Length::Px(80);
        document->RootVisualElement()->Add(button);
        Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create(name);
        // The object stays inactive until button and locale are set; otherwise the behaviour would
        // be enabled with both fields still unset.
        object.SetActive(false);
        auto& behaviour = object.AddComponent<LocaleButtonBehaviour>();
        behaviour.button = button;
        behaviour.locale = {code, code};
        object.SetActive(true);
        return behaviour;
    }

    std::shared_ptr<Engine::Ui::UiDocument> document;
    LocaleButtonBehaviour* russian = nullptr;
    LocaleButtonBehaviour* english = nullptr;
};

TEST_F(LanguageButtons, TheButtonOfTheLanguageInForceIsNotInteractable) {
    EXPECT_FALSE(driver.IsEnabled("lang-ru"));
    EXPECT_TRUE(driver.IsEnabled("lang-en"));
}

// One click has to reach four places: the selected locale, the saved value, both buttons' enabled
// states and the label text.
TEST_F(LanguageButtons, AClickSwitchesSavesAndTellsTheLanguageLabels) {
    RefreshCurrentLocale& refresher = MakeRefresher();
    ASSERT_TRUE(driver.Click("lang-en"));

    EXPECT_EQ(Engine::L10n::LocalizationSettings::Get().SelectedLocale()->code, "en");
    EXPECT_EQ(SavedOnDisk(), "en");
    EXPECT_TRUE(driver.IsEnabled("lang-ru"));
    EXPECT_FALSE(driver.IsEnabled("lang-en"));
    EXPECT_EQ(refresher.currentValue, "English");
}

TEST_F(LanguageButtons, ADisabledButtonBehaviourNoLongerListens) {
    english->SetEnabled(false);
    // The language changes without a click, so nothing is saved and the disk keeps "ru". The
    // Russian button still listens and becomes enabled, while the English one keeps its old state
    // and its click has no effect.
    Engine::L10n::LocalizationSettings::Get().SetSelectedLocale("en");
    EXPECT_TRUE(driver.IsEnabled("lang-en"));
    ASSERT_TRUE(driver.Click("lang-en"));
    EXPECT_EQ(SavedOnDisk(), "ru");
    EXPECT_TRUE(driver.IsEnabled("lang-ru"));
}

}  // namespace
}  // namespace ScreensTest
