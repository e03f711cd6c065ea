#pragma once
#include "engine/l10n/Locale.h"
#include "engine/scene/Component.h"
#include "engine/ui/Action.h"

#include <cstddef>
#include <memory>

namespace Engine::Ui {
class Button;
}

namespace UI::Localizaton {

// A button that switches the game to one fixed language and saves the choice ("selected-locale").
// While enabled, the button is interactable exactly when its language is not the one in force. At most
// one per scene object. Main thread only.
class LocaleButtonBehaviour final : public Engine::Scene::Component {
public:
    // Designer settings: the button, and the language it selects.
    std::shared_ptr<Engine::Ui::Button> button;
    Engine::L10n::Locale locale;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLocaleChanged(const Engine::L10n::Locale& selected);
    void OnClicked();

    std::shared_ptr<Engine::Ui::Button> boundButton;
    Engine::Ui::Action<>::Id clickSubscription = 0;
    std::size_t localeSubscription = 0;
};

}  // namespace UI::Localizaton
