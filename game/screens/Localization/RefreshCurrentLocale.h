#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Action.h"

#include <string>

namespace UI::Localizaton {

// Keeps the display name of the saved language ("selected-locale") for a label: refreshed on every
// language-changed notification while the component is enabled. Main thread only.
class RefreshCurrentLocale final : public Engine::Scene::Component {
public:
    static constexpr const char* SELECTED_LOCALE_KEY = "selected-locale";
    static constexpr const char* DEFAULT_LOCALE_CODE = "en";

    // The display name of the saved language.
    std::string currentValue;

    // The display name of a language code ("ru" → "Русский"), or the code itself when it has none.
    static std::string GetLanguageDisplayName(const std::string& localeCode);
    // Raises OnLanguageChangeEvent when it has subscribers.
    static void TriggerLanguageChangeEvent();
    // The language-changed notification (no arguments); one per engine runtime.
    static Engine::Ui::Action<>& OnLanguageChangeEvent();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLanguageChanged();

    Engine::Ui::Action<>::Id subscription = 0;
};

}  // namespace UI::Localizaton
