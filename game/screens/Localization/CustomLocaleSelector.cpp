/*
 * Answers the start-up question with no locale, whatever the available ones are, and leaves the
 * settings untouched afterwards; both calls only write a console line.
 */
#include "game/screens/Localization/CustomLocaleSelector.h"

#include "engine/core/Console.h"

namespace LocaleSelectors {

std::optional<Engine::L10n::Locale> CustomLocaleSelector::GetStartupLocale(
    const std::vector<Engine::L10n::Locale>&) {
    Engine::Console::Log("[CustomLocaleSelector] GetStartupLocale returns null");
    return std::nullopt;
}

void CustomLocaleSelector::PostInitialization(Engine::L10n::LocalizationSettings&) {
    Engine::Console::Log("[CustomLocaleSelector] PostInitialization");
}

}  // namespace LocaleSelectors
