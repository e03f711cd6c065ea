/*
 * Restores a saved language code at start-up and, once localization is initialised, saves the
 * language in force. Both steps use the same preferences key that LocaleButtonBehaviour writes, so
 * a choice made with a button is what the next start reads.
 */
#include "game/screens/Localization/GamePushLocaleSelector.h"

#include "engine/core/Console.h"
#include "engine/l10n/LocalizationSettings.h"
#include "engine/platform/Preferences.h"
#include "game/screens/Localization/RefreshCurrentLocale.h"

#include <algorithm>
#include <string>

namespace LocaleSelectors {

namespace {

constexpr const char* PREFIX = "[GamePushLocaleSelector] ";

// Only logs: both callers carry on with their work after this line.
void LogIgnored(const char* method) {
    Engine::Console::Log(std::string(PREFIX) + "\"" + method + "\" is ignored on non-WebGL platform");
}

}  // namespace

std::optional<Engine::L10n::Locale> GamePushLocaleSelector::GetStartupLocale(
    const std::vector<Engine::L10n::Locale>& availableLocales) {
    LogIgnored("GetStartupLocale");
    const std::string code = Engine::Platform::Preferences::Shared().GetString(
        UI::Localizaton::RefreshCurrentLocale::SELECTED_LOCALE_KEY, "");
    if (code.empty()) {
        return std::nullopt;
    }
    // The codes must match exactly: a saved "en" does not find "en-US". A language no longer
    // offered gives no choice, and the saved code is left as it is.
    const auto found =
        std::find_if(availableLocales.begin(), availableLocales.end(),
                     [&code](const Engine::L10n::Locale& locale) { return locale.code == code; });
    if (found == availableLocales.end()) {
        return std::nullopt;
    }
    Engine::Console::Log(std::string(PREFIX) + "Restored saved locale: \"" + code + "\"");
    return *found;
}

void GamePushLocaleSelector::PostInitialization(Engine::L10n::LocalizationSettings& settings) {
    LogIgnored("PostInitialization");
    const std::optional<Engine::L10n::Locale>& selected = settings.SelectedLocale();
    if (!selected) {
        return;
    }
    // A copy, so the last console line names the code that was saved even if a subscriber to the
    // event changes the language.
    const std::string code = selected->code;
    auto& preferences = Engine::Platform::Preferences::Shared();
    preferences.SetString(UI::Localizaton::RefreshCurrentLocale::SELECTED_LOCALE_KEY, code);
    preferences.Save();
    // Comes after the save because RefreshCurrentLocale reads the code back from the preferences
    // when notified.
    UI::Localizaton::RefreshCurrentLocale::TriggerLanguageChangeEvent();
    Engine::Console::Log(std::string(PREFIX) + "Saved current locale: \"" + code + "\"");
}

}  // namespace LocaleSelectors
