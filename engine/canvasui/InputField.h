#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Action.h"

#include <string>
#include <string_view>

namespace Engine::CanvasUi {

class Text;

// A one-line text entry of the canvas UI: a click focuses it, typed text is appended, Backspace takes
// the last character, Return or a click elsewhere ends the editing. The text shows in its text
// component; the placeholder shows while the text is empty.
class InputField final : public Scene::Component {
public:
    Engine::Ui::Action<const std::string&> onEndEdit;

    const std::string& GetText() const { return text; }
    void SetText(std::string value);
    void SetTextComponent(Text* value);
    void SetPlaceholder(Text* value);

    bool IsFocused() const { return focused; }
    // Called by the canvas input.
    void Focus();
    void EndEdit();
    void Type(std::string_view typed);
    void DeleteBack();

    void OnDisable() override;

private:
    void Show();

    std::string text;
    Scene::Ref<Text> textComponent;
    Scene::Ref<Text> placeholder;
    bool focused = false;
};

}  // namespace Engine::CanvasUi
