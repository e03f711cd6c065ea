#pragma once
#include "engine/ui/VisualElement.h"

#include <cstddef>
#include <string>

namespace Engine::Ui {

// A one-line text input: typed text is inserted at the caret (replacing the selection), Backspace and
// Delete remove, Left/Right/Home/End move the caret (with Shift they extend the selection), Ctrl+A
// selects all, Ctrl+C/X/V copy, cut and paste. Positions count code points. A password field shows one
// mask character per code point and is never copied; its value stays the typed text. The placeholder shows
// while the value is empty. Every change by the user sends ChangeEvent<std::string>. Style classes
// "unity-base-field" and "unity-text-field".
class TextField : public VisualElement {
public:
    TextField();
    std::string_view TypeName() const override { return "TextField"; }

    const std::string& Value() const { return value; }
    // Sends ChangeEvent<std::string> when the value changes.
    void SetValue(std::string newValue);
    // Truncated to MaxLength; caret and selection move to the end.
    void SetValueWithoutNotify(std::string newValue);

    const std::string& Placeholder() const { return placeholder; }
    void SetPlaceholder(std::string text);

    bool IsPasswordField() const { return passwordField; }
    void SetPasswordField(bool password);
    char32_t MaskChar() const { return maskChar; }
    void SetMaskChar(char32_t mask);
    // Code points at most; negative: no limit.
    int MaxLength() const { return maxLength; }
    void SetMaxLength(int length);
    bool IsReadOnly() const { return readOnly; }
    void SetReadOnly(bool isReadOnly) { readOnly = isReadOnly; }

    std::size_t CursorIndex() const { return cursorIndex; }
    std::size_t SelectIndex() const { return selectIndex; }
    // Caret at cursor, selection between select and cursor (both clamped to the value).
    void SelectRange(std::size_t cursor, std::size_t select);
    void SelectAll();
    bool HasSelection() const { return cursorIndex != selectIndex; }
    std::string SelectedText() const;

    // The text as drawn: the value, masked in a password field.
    std::string DisplayText() const;

    bool HasContentSize() const override { return true; }
    Vector2 MeasureContent(float availableWidth, float availableHeight) override;
    void DrawContent(DrawContext& context) override;
    void HandleEventBubbleUp(EventBase& event) override;

private:
    void ReplaceSelection(const std::u32string& text);
    void Commit(std::string previous);
    std::size_t Length() const;

    std::string value;
    std::string placeholder;
    bool passwordField = false;
    char32_t maskChar = U'*';
    int maxLength = -1;
    bool readOnly = false;
    std::size_t cursorIndex = 0;
    std::size_t selectIndex = 0;
    float scrollX = 0.0f;  // pixels of text scrolled out at the left, to keep the caret visible
};

}  // namespace Engine::Ui
