/*
 * Shows the chosen text with an arrow and lets the user pick another from a popup list. The choice
 * is held as an index into choices, with -1 for none; SetIndex is the path that notifies, and
 * SetValue, the list's items and the arrow keys go through it. Open builds the list afresh from
 * choices and hands it to the panel, which keeps it and remembers this field as its owner. No open
 * flag is kept here: IsOpen asks the panel.
 */
#include "engine/ui/DropdownField.h"

#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/TextElement.h"

#include <algorithm>
#include <cmath>

namespace Engine::Ui {

namespace {
const char* ARROW = "\u25BE";
}

DropdownField::DropdownField() {
    AddToClassList("unity-base-field");
    AddToClassList("unity-base-popup-field");
    AddToClassList("unity-popup-field");
    SetFocusable(true);
}

void DropdownField::SetChoices(std::vector<std::string> newChoices) {
    choices = std::move(newChoices);
    // The index is kept by position, not by text: index 1 survives a new list of two, even if its
    // text differs, and no event is sent.
    if (index >= static_cast<int>(choices.size())) {
        index = -1;
    }
    MarkDirtyLayout();
}

void DropdownField::SetIndexWithoutNotify(int newIndex) {
    index = newIndex >= 0 && newIndex < static_cast<int>(choices.size()) ? newIndex : -1;
    MarkDirtyLayout();
}

void DropdownField::SetIndex(int newIndex) {
    const std::string previous = Value();
    SetIndexWithoutNotify(newIndex);
    // Texts are compared, not indices, so moving between two equal choices changes the index
    // without sending an event.
    if (Value() != previous) {
        ChangeEvent<std::string> change;
        change.previousValue = previous;
        change.newValue = Value();
        SendEvent(change);
    }
}

std::string DropdownField::Value() const {
    return index >= 0 ? choices[static_cast<std::size_t>(index)] : std::string();
}

void DropdownField::SetValue(const std::string& text) {
    const auto found = std::find(choices.begin(), choices.end(), text);
    SetIndex(found == choices.end() ? -1 : static_cast<int>(found - choices.begin()));
}

void DropdownField::Open() {
    Panel* owner = GetPanel();
    if (owner == nullptr || IsOpen() || !EnabledInHierarchy()) {
        return;
    }
    // A layer over the whole panel takes the clicks outside the list; the list sits below the field.
    auto blocker = std::make_shared<VisualElement>();
    blocker->AddToClassList("unity-base-dropdown");
    StyleValues& blockerStyle = blocker->Style();
    blockerStyle.position = Position::Absolute;
    // Zero offsets on four sides with no width or height make the layout stretch the layer over
    // its parent.
    blockerStyle.left = blockerStyle.top = blockerStyle.right = blockerStyle.bottom = Length::Px(0);

    auto list = std::make_shared<VisualElement>();
    list->AddToClassList("unity-base-dropdown__container-inner");
    const LayoutRect bound = WorldBound();
    StyleValues& listStyle = list->Style();
    listStyle.position = Position::Absolute;
    // Offsets count from the blocker's padding edge, so the field's panel coordinates fit as they
    // stand while the blocker starts at the panel's origin.
    listStyle.left = Length::Px(bound.x);
    listStyle.top = Length::Px(bound.y + bound.height);
    listStyle.width = Length::Px(bound.width);
    blocker->Add(list);

    // The handler lives inside the blocker, so capturing the shared pointer would make the blocker
    // keep itself alive.
    VisualElement* blockerRaw = blocker.get();
    blocker->RegisterCallback<ClickEvent>([this, blockerRaw](ClickEvent& click) {
        // Clicks inside the list also bubble up to here; only one on the layer itself closes it.
        if (click.target == blockerRaw) {
            Close();
        }
    });
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto item = std::make_shared<Label>(choices[i]);
        item->AddToClassList("unity-base-dropdown__item");
        item->EnableInClassList("unity-base-dropdown__item--checked", static_cast<int>(i) == index);
        const int chosen = static_cast<int>(i);
        item->RegisterCallback<ClickEvent>([this, chosen](ClickEvent& click) {
            click.StopPropagation();
            // The list closes before the index changes, so handlers of the change event run after
            // the popup has been dismissed.
            Close();
            SetIndex(chosen);
        });
        list->Add(item);
    }
    owner->ShowPopup(blocker, this);
}

void DropdownField::Close() {
    if (IsOpen()) {
        GetPanel()->ClosePopup();
    }
}

bool DropdownField::IsOpen() const {
    return GetPanel() != nullptr && GetPanel()->PopupOwner() == this;
}

Vector2 DropdownField::MeasureContent(float, float) {
    const float scale = GetPanel() != nullptr ? GetPanel()->Scale() : 1.0f;
    float width = 0.0f;
    for (const std::string& choice : choices) {
        // The widest choice sets the width, so the field keeps its size when the selection
        // changes. NaN leaves the measuring width unlimited.
        width = std::max(width, TextElement::MeasureText(computed, scale, choice, std::nanf("")).x);
    }
    const Vector2 arrow = TextElement::MeasureText(computed, scale, ARROW, std::nanf(""));
    return {width + arrow.x * 2.0f, arrow.y};
}

void DropdownField::DrawContent(DrawContext& context) {
    LayoutRect box = ContentBox(*this);
    const Vector2 arrow = TextElement::MeasureText(computed, context.scale, ARROW, std::nanf(""));
    ComputedStyle left = computed;
    left.unityTextAlign = TextAnchor::MiddleLeft;
    left.whiteSpace = WhiteSpace::NoWrap;
    ComputedStyle right = left;
    right.unityTextAlign = TextAnchor::MiddleRight;
    context.renderer.PushClip(context.ToPixels(box));
    TextElement::DrawTextBlock(context, right, ARROW, computed.color, box);
    // The text stops short of the arrow, so a long value is not laid out beneath it.
    box.width = std::max(0.0f, box.width - arrow.x * 1.5f);
    TextElement::DrawTextBlock(context, left, Value(), computed.color, box);
    context.renderer.PopClip();
}

void DropdownField::HandleEventBubbleUp(EventBase& event) {
    if (!EnabledInHierarchy()) {
        return;
    }
    if (dynamic_cast<ClickEvent*>(&event) != nullptr) {
        if (IsOpen()) {
            Close();
        } else {
            Open();
        }
        return;
    }
    if (auto* key = dynamic_cast<KeyDownEvent*>(&event); key != nullptr && event.target == this) {
        // From -1, Down selects the first choice. At either end the key is not stopped and goes on
        // to the ancestors.
        if (key->keyCode == Render::Key::Down && index + 1 < static_cast<int>(choices.size())) {
            SetIndex(index + 1);
            key->StopPropagation();
        } else if (key->keyCode == Render::Key::Up && index > 0) {
            SetIndex(index - 1);
            key->StopPropagation();
        } else if (key->keyCode == Render::Key::Return || key->keyCode == Render::Key::Space) {
            Open();
            key->StopPropagation();
        }
    }
}

}  // namespace Engine::Ui
