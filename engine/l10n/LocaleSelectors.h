#pragma once
#include "engine/l10n/ILocaleSelector.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine::L10n {

// Chooses the language of the user's system (LC_ALL, LC_MESSAGES, then LANG: "ru_RU.UTF-8" gives "ru")
// when the game offers it.
class SystemLocaleSelector final : public ILocaleSelector {
public:
    std::optional<Locale> GetStartupLocale(const std::vector<Locale>& availableLocales) override;
    void PostInitialization(LocalizationSettings&) override {}

    // The language code of a locale name such as "pt_BR.UTF-8" or "ru": lower case, up to the first
    // '_', '-', '.' or '@'; empty for "C" and "POSIX".
    static std::string LanguageOf(const std::string& systemLocale);
};

// Always chooses one fixed language when the game offers it.
class SpecificLocaleSelector final : public ILocaleSelector {
public:
    explicit SpecificLocaleSelector(std::string localeCode) : code(std::move(localeCode)) {}
    std::optional<Locale> GetStartupLocale(const std::vector<Locale>& availableLocales) override;
    void PostInitialization(LocalizationSettings&) override {}

private:
    std::string code;
};

}  // namespace Engine::L10n
