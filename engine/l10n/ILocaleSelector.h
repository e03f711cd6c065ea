#pragma once
#include "engine/l10n/Locale.h"

#include <optional>
#include <vector>

namespace Engine::L10n {

class LocalizationSettings;

// One step of the start-up choice of language. While localization starts, the selectors are asked in
// their listed order; the first that returns a locale decides. Once the choice is made and in force,
// every selector's PostInitialization runs, in the same order.
class ILocaleSelector {
public:
    virtual ~ILocaleSelector() = default;
    // A locale among availableLocales, or none to let the next selector decide.
    virtual std::optional<Locale> GetStartupLocale(const std::vector<Locale>& availableLocales) = 0;
    virtual void PostInitialization(LocalizationSettings& settings) = 0;
};

}  // namespace Engine::L10n
