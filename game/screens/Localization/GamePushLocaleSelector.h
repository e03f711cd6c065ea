#pragma once
#include "engine/l10n/ILocaleSelector.h"

#include <optional>
#include <vector>

namespace LocaleSelectors {

// The start-up selector that keeps the player's language: it restores the language saved under
// "selected-locale" when the game still offers it, and after start-up saves the language in force and
// raises the language-changed notification. Its web-platform behaviour does not exist in this build,
// as its console lines say. Stateless.
class GamePushLocaleSelector final : public Engine::L10n::ILocaleSelector {
public:
    std::optional<Engine::L10n::Locale> GetStartupLocale(
        const std::vector<Engine::L10n::Locale>& availableLocales) override;
    void PostInitialization(Engine::L10n::LocalizationSettings& settings) override;
};

}  // namespace LocaleSelectors
