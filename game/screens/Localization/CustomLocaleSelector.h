#pragma once
#include "engine/l10n/ILocaleSelector.h"

#include <optional>
#include <vector>

namespace LocaleSelectors {

// A start-up selector that never chooses: it only says on the console that it was asked. Stateless.
class CustomLocaleSelector final : public Engine::L10n::ILocaleSelector {
public:
    std::optional<Engine::L10n::Locale> GetStartupLocale(
        const std::vector<Engine::L10n::Locale>& availableLocales) override;
    void PostInitialization(Engine::L10n::LocalizationSettings& settings) override;
};

}  // namespace LocaleSelectors
