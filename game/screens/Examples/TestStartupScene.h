#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstddef>

namespace Engine::CanvasUi {
class Button;
class InputField;
class Text;
}  // namespace Engine::CanvasUi

namespace Tests {

// The text echo form: a click of the button writes the input field's text to the display label.
class TestStartupScene final : public Engine::Scene::Component {
public:
    static constexpr const char* EMPTY_INPUT = "Поле ввода пустое!";

    void SetFields(Engine::CanvasUi::InputField* input, Engine::CanvasUi::Button* submit,
                   Engine::CanvasUi::Text* display);
    void Start() override;
    void OnDestroy() override;

private:
    void OnSubmit();

    Engine::Scene::Ref<Engine::CanvasUi::InputField> inputField;
    Engine::Scene::Ref<Engine::CanvasUi::Button> submitButton;
    Engine::Scene::Ref<Engine::CanvasUi::Text> displayText;
    std::size_t subscription = 0;
};

}  // namespace Tests
