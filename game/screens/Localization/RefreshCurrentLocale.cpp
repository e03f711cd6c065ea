/*
 * Turns the saved language code into a readable name and refreshes it whenever the
 * language-changed notification is raised. The notification carries no data: listeners read the
 * code from the preferences, so whoever raises it must store the code first.
 */
#include "game/screens/Localization/RefreshCurrentLocale.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Preferences.h"

#include <map>

namespace UI::Localizaton {

namespace {

const std::map<std::string, std::string, std::less<>>& LocaleDisplayNames() {
    static const std::map<std::string, std::string, std::less<>> names = {
        {"en", "English"},  {"ru", "Русский"},   {"fr", "Français"}, {"de", "Deutsch"}, {"es", "Español"},
        {"it", "Italiano"}, {"pt", "Português"}, {"zh", "中文"},     {"ja", "日本語"},  {"ko", "한국어"},
    };
    return names;
}

}  // namespace

// A code without an entry is returned unchanged: "de" gives "Deutsch", while "pl" gives "pl".
std::string RefreshCurrentLocale::GetLanguageDisplayName(const std::string& localeCode) {
    const auto& names = LocaleDisplayNames();
    const auto found = names.find(localeCode);
    return found != names.end() ? found->second : localeCode;
}

Engine::Ui::Action<>& RefreshCurrentLocale::OnLanguageChangeEvent() {
    // One notification per engine runtime: a fresh runtime starts without the subscribers of the last.
    struct LanguageChange {
        Engine::Ui::Action<> event;
    };
    return Engine::Runtime::Current().Get<LanguageChange>().event;
}

void RefreshCurrentLocale::TriggerLanguageChangeEvent() {
    if (OnLanguageChangeEvent().HasSubscribers()) {
        OnLanguageChangeEvent().Invoke();
    }
}

// Only subscribes: currentValue keeps what it held until the next notification, and changes made
// while disabled are not caught up here.
void RefreshCurrentLocale::OnEnable() {
    subscription = OnLanguageChangeEvent().Subscribe([this] { OnLanguageChanged(); });
}

void RefreshCurrentLocale::OnDisable() {
    OnLanguageChangeEvent().Unsubscribe(subscription);
    subscription = 0;
}

// Uses the saved code rather than the locale in force, and falls back to the default code when
// none is stored.
void RefreshCurrentLocale::OnLanguageChanged() {
    currentValue = GetLanguageDisplayName(
        Engine::Platform::Preferences::Shared().GetString(SELECTED_LOCALE_KEY, DEFAULT_LOCALE_CODE));
}

}  // namespace UI::Localizaton
