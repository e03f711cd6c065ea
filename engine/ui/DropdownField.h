#pragma once
#include "engine/ui/VisualElement.h"

#include <string>
#include <vector>

namespace Engine::Ui {

// A choice among texts. A click opens the list of choices below the field; clicking one selects it
// (sending ChangeEvent<std::string> with the old and new value) and closes the list, clicking outside
// closes it. Up and Down change the choice while the field has the focus. Style classes
// "unity-base-field", "unity-base-popup-field" and "unity-popup-field"; the list's items carry
// "unity-base-dropdown__item", the selected one also "unity-base-dropdown__item--checked".
class DropdownField : public VisualElement {
public:
    DropdownField();
    std::string_view TypeName() const override { return "DropdownField"; }

    const std::vector<std::string>& Choices() const { return choices; }
    // The index stays when it is still in range, else becomes -1 (no choice).
    void SetChoices(std::vector<std::string> newChoices);
    // -1 when nothing is chosen.
    int Index() const { return index; }
    // Out of range means no choice. Sends ChangeEvent<std::string> when the value changes.
    void SetIndex(int newIndex);
    void SetIndexWithoutNotify(int newIndex);
    // The chosen text, or empty.
    std::string Value() const;
    // Chooses the first choice equal to text (no choice when none is).
    void SetValue(const std::string& text);

    bool IsOpen() const;
    void Open();
    void Close();

    bool HasContentSize() const override { return true; }
    Vector2 MeasureContent(float availableWidth, float availableHeight) override;
    void DrawContent(DrawContext& context) override;
    void HandleEventBubbleUp(EventBase& event) override;

private:
    std::vector<std::string> choices;
    int index = -1;
};

}  // namespace Engine::Ui
