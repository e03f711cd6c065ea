/*
 * Ties a button to one language: a click selects and saves it, and each change of locale updates
 * whether the button can be pressed. OnEnable makes both subscriptions and OnDisable removes them,
 * so the button is not updated while the component is disabled.
 */
#include "game/screens/Localization/LocaleButtonBehaviour.h"

#include "engine/l10n/LocalizationSettings.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "game/screens/Localization/RefreshCurrentLocale.h"

namespace UI::Localizaton {

void LocaleButtonBehaviour::OnEnable() {
    auto& settings = Engine::L10n::LocalizationSettings::Get();
    // Remembers the button actually subscribed to, so OnDisable unsubscribes from that one even if
    // the public field has been reassigned since.
    boundButton = button;
    if (boundButton) {
        clickSubscription = boundButton->clicked.Subscribe([this] { OnClicked(); });
    }
    localeSubscription = settings.SubscribeSelectedLocaleChanged(
        [this](const Engine::L10n::Locale& selected) { OnLocaleChanged(selected); });
    // Sets the initial state at once instead of waiting for the next change of locale.
    OnLocaleChanged(settings.SelectedLocale().value_or(Engine::L10n::Locale{}));
}

// Both handlers capture this, so they have to be removed before the component goes away.
void LocaleButtonBehaviour::OnDisable() {
    if (boundButton) {
        boundButton->clicked.Unsubscribe(clickSubscription);
    }
    boundButton.reset();
    clickSubscription = 0;
    Engine::L10n::LocalizationSettings::Get().UnsubscribeSelectedLocaleChanged(localeSubscription);
    localeSubscription = 0;
}

void LocaleButtonBehaviour::OnLocaleChanged(const Engine::L10n::Locale& selected) {
    if (boundButton) {
        // A button for "ru" is disabled while "ru" is in force and enabled under any other code.
        boundButton->SetEnabled(selected.code != locale.code);
    }
}

void LocaleButtonBehaviour::OnClicked() {
    Engine::L10n::LocalizationSettings::Get().SetSelectedLocale(locale.code);
    auto& preferences = Engine::Platform::Preferences::Shared();
    // Stored before the event below, whose RefreshCurrentLocale subscribers read this key to find
    // the new name.
    preferences.SetString(RefreshCurrentLocale::SELECTED_LOCALE_KEY, locale.code);
    preferences.Save();
    // Labels that show the saved language's name follow the choice at once, as they do after start-up.
    RefreshCurrentLocale::TriggerLanguageChangeEvent();
}

}  // namespace UI::Localizaton
