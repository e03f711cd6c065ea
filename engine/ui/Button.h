#pragma once
#include "engine/ui/Action.h"
#include "engine/ui/TextElement.h"

#include <string>

namespace Engine::Ui {

// A clickable text. `clicked` is raised for a click on the button or inside it while it is enabled, and
// for Return, keypad Enter or Space while it has the keyboard focus. Style class "unity-button".
class Button : public TextElement {
public:
    explicit Button(std::string text = {});
    std::string_view TypeName() const override { return "Button"; }

    Action<> clicked;

    void HandleEventBubbleUp(EventBase& event) override;
};

}  // namespace Engine::Ui
