/*
 * Keeps the entry's text and focus state, and pushes each text change to the label and placeholder
 * through Show. Typing and deleting are ignored without focus, while SetText works regardless.
 */
#include "engine/canvasui/InputField.h"

#include "engine/canvasui/Text.h"
#include "engine/scene/GameObject.h"

namespace Engine::CanvasUi {

void InputField::SetText(std::string value) {
    text = std::move(value);
    Show();
}

void InputField::SetTextComponent(Text* value) {
    textComponent = value;
    Show();
}

void InputField::SetPlaceholder(Text* value) {
    placeholder = value;
    Show();
}

void InputField::Focus() {
    focused = IsActiveAndEnabled();
}

// focused is cleared before the event, so a handler that ends the edit again returns early.
void InputField::EndEdit() {
    if (!focused) {
        return;
    }
    focused = false;
    onEndEdit.Invoke(text);
}

void InputField::Type(std::string_view typed) {
    if (focused) {
        text += typed;
        Show();
    }
}

void InputField::DeleteBack() {
    if (!focused || text.empty()) {
        return;
    }
    // Back over UTF-8 continuation bytes to the start of the last character.
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) {
        --end;
    }
    // For "aé" (61 C3 A9) end moves from 2 to 1, and the erase leaves "a".
    text.erase(end);
    Show();
}

void InputField::OnDisable() {
    EndEdit();
}

void InputField::Show() {
    if (Text* shown = textComponent.Get()) {
        shown->SetText(text);
    }
    if (Text* hint = placeholder.Get()) {
        hint->gameObject().SetActive(text.empty());
    }
}

}  // namespace Engine::CanvasUi
