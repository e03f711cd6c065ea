/*
 * Picks a start-up language from the environment or from a fixed code. Both selectors end in
 * FindOffered, so an answer is always a copy of an offered locale, and an empty one passes the
 * decision on.
 */
#include "engine/l10n/LocaleSelectors.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Engine::L10n {

namespace {
// Codes are compared exactly, letter case included, which is why LanguageOf lowers its result
// first.
std::optional<Locale> FindOffered(const std::vector<Locale>& availableLocales, const std::string& code) {
    const auto found = std::find_if(availableLocales.begin(), availableLocales.end(),
                                    [&code](const Locale& locale) { return locale.code == code; });
    if (found == availableLocales.end()) {
        return std::nullopt;
    }
    return *found;
}
}  // namespace

std::string SystemLocaleSelector::LanguageOf(const std::string& systemLocale) {
    std::string language;
    for (const char c : systemLocale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            break;
        }
        language.push_back(Engine::Text::ToLower(c));
    }
    // "C.UTF-8" stops at the dot and arrives here as "c", so it counts as no language too.
    if (language == "c" || language == "posix") {
        return {};
    }
    return language;
}

std::optional<Locale> SystemLocaleSelector::GetStartupLocale(const std::vector<Locale>& availableLocales) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const std::string language = LanguageOf(value);
        // The first non-empty variable decides alone: with LC_ALL=C and LANG=ru_RU.UTF-8 the
        // answer is none, not "ru".
        if (language.empty()) {
            return std::nullopt;
        }
        return FindOffered(availableLocales, language);
    }
    return std::nullopt;
}

std::optional<Locale> SpecificLocaleSelector::GetStartupLocale(const std::vector<Locale>& availableLocales) {
    return FindOffered(availableLocales, code);
}

}  // namespace Engine::L10n
