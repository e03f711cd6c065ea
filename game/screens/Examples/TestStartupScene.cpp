/*
 * Echoes the input field's text into a label on each button click: SetFields has to supply the
 * three references before Start, which subscribes the click, and OnDestroy takes that subscription
 * back.
 */
#include "game/screens/Examples/TestStartupScene.h"

#include "engine/canvasui/Button.h"
#include "engine/canvasui/InputField.h"
#include "engine/canvasui/Text.h"
#include "engine/core/Console.h"

namespace Tests {

void TestStartupScene::SetFields(Engine::CanvasUi::InputField* input, Engine::CanvasUi::Button* submit,
                                 Engine::CanvasUi::Text* display) {
    inputField = input;
    submitButton = submit;
    displayText = display;
}

void TestStartupScene::Start() {
    if (!inputField || !submitButton || !displayText) {
        Engine::Console::Error("Один или несколько компонентов не привязаны в инспекторе!");
        return;
    }
    subscription = submitButton->onClick.Subscribe([this] { OnSubmit(); });
}

void TestStartupScene::OnDestroy() {
    // Zero means Start never subscribed, for instance after its early return. The button is
    // fetched again because it can be gone before this component.
    if (Engine::CanvasUi::Button* button = submitButton.Get(); button != nullptr && subscription != 0) {
        button->onClick.Unsubscribe(subscription);
    }
}

void TestStartupScene::OnSubmit() {
    if (!inputField || !displayText) {
        return;
    }
    const std::string& typed = inputField->GetText();
    displayText->SetText(typed.empty() ? EMPTY_INPUT : typed);
}

}  // namespace Tests
