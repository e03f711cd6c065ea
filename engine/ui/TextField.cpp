/*
 * Edits and draws a one-line text with a cursor, a selection and optional masking. The value is
 * stored as UTF-8, while cursorIndex and selectIndex count code points, so edits decode the value,
 * change it and encode it again. An edit by the user copies the old value, calls ReplaceSelection
 * and then Commit, which sends the change event. The selection lies between the two indices, in
 * either order, with selectIndex as the end that stays put. Drawing updates scrollX, and pointer
 * handling reads it to find the character under the pointer.
 */
#include "engine/ui/TextField.h"

#include "engine/render/Clipboard.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/Panel.h"
#include "engine/ui/TextElement.h"

#include <algorithm>
#include <cmath>

namespace Engine::Ui {

namespace {
std::u32string ToU32(const std::string& text) {
    const std::vector<char32_t> decoded = Render::Utf8::Decode(text);
    return {decoded.begin(), decoded.end()};
}

std::string FromU32(const std::u32string& text) {
    return Render::Utf8::Encode(std::vector<char32_t>(text.begin(), text.end()));
}

constexpr Color SELECTION_COLOR{0.24f, 0.47f, 0.85f, 0.55f};
}  // namespace

TextField::TextField() {
    AddToClassList("unity-base-field");
    AddToClassList("unity-text-field");
    SetFocusable(true);
}

// Counts characters rather than bytes, to match the cursor indices.
std::size_t TextField::Length() const {
    return Render::Utf8::Length(value);
}

// Cuts the text to maxLength code points, never inside a UTF-8 sequence, and puts the cursor at
// the end with nothing selected.
void TextField::SetValueWithoutNotify(std::string newValue) {
    std::u32string text = ToU32(newValue);
    // A negative maxLength means no limit, so it must be tested before the cast to an unsigned
    // type.
    if (maxLength >= 0 && text.size() > static_cast<std::size_t>(maxLength)) {
        text.resize(static_cast<std::size_t>(maxLength));
    }
    value = FromU32(text);
    cursorIndex = selectIndex = text.size();
    MarkDirtyLayout();
}

void TextField::SetValue(std::string newValue) {
    // Copied first, because the next call overwrites value.
    std::string previous = value;
    SetValueWithoutNotify(std::move(newValue));
    Commit(std::move(previous));
}

// Call it after value has changed, with the value from before. Nothing is sent when both are
// equal, for example when a character is replaced by itself.
void TextField::Commit(std::string previous) {
    if (previous == value) {
        return;
    }
    ChangeEvent<std::string> change;
    change.previousValue = std::move(previous);
    change.newValue = value;
    SendEvent(change);
}

void TextField::SetPlaceholder(std::string text) {
    placeholder = std::move(text);
    MarkDirtyLayout();
}

void TextField::SetPasswordField(bool password) {
    passwordField = password;
    MarkDirtyLayout();
}

void TextField::SetMaskChar(char32_t mask) {
    maskChar = mask;
    MarkDirtyLayout();
}

void TextField::SetMaxLength(int length) {
    maxLength = length;
    // A value that is too long is cut without a change event, and the cursor moves to its end. A
    // value that fits keeps its cursor and selection.
    if (maxLength >= 0 && Length() > static_cast<std::size_t>(maxLength)) {
        SetValueWithoutNotify(value);
    }
}

// Indices beyond the end are brought back to it, so SelectedText and ReplaceSelection can rely on
// both being within the text.
void TextField::SelectRange(std::size_t cursor, std::size_t select) {
    const std::size_t length = Length();
    cursorIndex = std::min(cursor, length);
    selectIndex = std::min(select, length);
    if (GetPanel() != nullptr) {
        GetPanel()->MarkRepaint();  // the text scrolls to keep the cursor in view
    }
}

void TextField::SelectAll() {
    // The cursor goes to the end and the fixed end to 0, so Shift with an arrow key then moves the
    // right edge.
    SelectRange(Length(), 0);
}

std::string TextField::SelectedText() const {
    const std::u32string text = ToU32(value);
    const std::size_t from = std::min(cursorIndex, selectIndex);
    const std::size_t to = std::max(cursorIndex, selectIndex);
    return FromU32(text.substr(from, to - from));
}

// The mask has one character for each code point of the value, so cursor indices fit the shown
// text too. Its length shows how long the password is.
std::string TextField::DisplayText() const {
    if (!passwordField) {
        return value;
    }
    const std::string mask = Render::Utf8::Encode(maskChar);
    std::string masked;
    for (std::size_t i = 0, n = Length(); i < n; ++i) {
        masked += mask;
    }
    return masked;
}

// Does the work of typing, pasting, cutting and deleting, the last two with an empty insertion. It
// sends no event; callers follow it with Commit.
void TextField::ReplaceSelection(const std::u32string& inserted) {
    std::u32string text = ToU32(value);
    const std::size_t from = std::min(cursorIndex, selectIndex);
    const std::size_t to = std::max(cursorIndex, selectIndex);
    text.erase(from, to - from);
    std::u32string piece = inserted;
    // Room is counted after the selection is gone. With a limit of 5, "abcd" with "bc" selected
    // and "wxyz" inserted, "ad" leaves room for 3, giving "awxyd" and the cursor at 1 + 3 = 4.
    if (maxLength >= 0) {
        const std::size_t room = text.size() >= static_cast<std::size_t>(maxLength)
                                     ? 0
                                     : static_cast<std::size_t>(maxLength) - text.size();
        if (piece.size() > room) {
            piece.resize(room);
        }
    }
    text.insert(from, piece);
    // Value and indices change together, so the cursor never points past the new text.
    value = FromU32(text);
    cursorIndex = selectIndex = from + piece.size();
    MarkDirtyLayout();
}

Vector2 TextField::MeasureContent(float, float) {
    const float scale = GetPanel() != nullptr ? GetPanel()->Scale() : 1.0f;
    const std::string shown = value.empty() ? placeholder : DisplayText();
    // NaN asks for the unwrapped width, as the field scrolls instead of wrapping.
    Vector2 size = TextElement::MeasureText(computed, scale, shown, std::nanf(""));
    // Room for the caret after the last character.
    size.x += 2.0f / scale;
    return size;
}

void TextField::DrawContent(DrawContext& context) {
    const LayoutRect box = ContentBox(*this);
    const Render::PixelRect pixels = context.ToPixels(box);
    const float pixelSize = computed.fontSize * context.scale;
    const FontStyle fontStyle = computed.unityFontStyleAndWeight;
    const float lineHeight = Render::Fonts::LineHeight(pixelSize);
    const float top = std::round(pixels.y + (pixels.height - lineHeight) / 2.0f);

    // Hides the parts of the text scrolled out of the box. It needs the PopClip at the end, so no
    // return may come in between.
    context.renderer.PushClip(pixels);
    if (value.empty()) {
        // An empty text has nothing to scroll, and the caret below subtracts scrollX.
        scrollX = 0.0f;
        if (!placeholder.empty()) {
            Color hint = computed.color;
            hint.a *= 0.5f;
            context.renderer.DrawText(placeholder, std::round(pixels.x), top, pixelSize, fontStyle,
                                      context.Fade(hint));
        }
    } else {
        const std::string shown = DisplayText();
        // In pixels from the start of the text: entry i is the caret's place before character i,
        // and the last one is the end of the text.
        const std::vector<float> offsets = Render::Fonts::CaretOffsets(shown, pixelSize, fontStyle);
        const float caret = offsets[std::min(cursorIndex, offsets.size() - 1)];
        // Keep the caret inside the box.
        if (caret - scrollX > pixels.width - 2.0f) {
            // The 2 pixels leave room for the caret: a caret at 150 in a box 100 wide scrolls to
            // 150 - 100 + 2 = 52.
            scrollX = caret - pixels.width + 2.0f;
        }
        if (caret - scrollX < 0.0f) {
            scrollX = caret;
        }
        // Pulls the text back after it got shorter, so that no needless gap stays at the right.
        // Once it shrinks to 80 pixels in that box, the limit is max(0, 80 - 100 + 2) = 0.
        scrollX = std::max(0.0f, std::min(scrollX, std::max(0.0f, offsets.back() - pixels.width + 2.0f)));
        if (HasSelection() && IsFocused()) {
            const float from = offsets[std::min(std::min(cursorIndex, selectIndex), offsets.size() - 1)];
            const float to = offsets[std::min(std::max(cursorIndex, selectIndex), offsets.size() - 1)];
            // Drawn before the text, so the characters stay on top of the highlight.
            context.renderer.FillRect({pixels.x + from - scrollX, top, to - from, lineHeight},
                                      context.Fade(SELECTION_COLOR));
        }
        context.renderer.DrawText(shown, std::round(pixels.x - scrollX), top, pixelSize, fontStyle,
                                  context.Fade(computed.color));
    }
    if (IsFocused()) {
        // An empty value has one caret place at 0, even while the placeholder is shown.
        const std::vector<float> offsets =
            value.empty() ? std::vector<float>{0.0f}
                          : Render::Fonts::CaretOffsets(DisplayText(), pixelSize, fontStyle);
        const float caret = offsets[std::min(cursorIndex, offsets.size() - 1)] - scrollX;
        // As thick as one panel unit, but at least one pixel, or it could vanish at small scales.
        context.renderer.FillRect(
            {std::round(pixels.x + caret), top, std::max(1.0f, context.scale), lineHeight},
            context.Fade(computed.color));
    }
    context.renderer.PopClip();
}

void TextField::HandleEventBubbleUp(EventBase& event) {
    // Events that bubble up from other elements are left alone.
    if (event.target != this || !EnabledInHierarchy()) {
        return;
    }
    if (auto* input = dynamic_cast<TextInputEvent*>(&event)) {
        // The event is not stopped here, so ancestors still receive the text.
        if (readOnly) {
            return;
        }
        std::u32string typed;
        for (const char32_t c : ToU32(input->text)) {
            // One line: control characters (newlines, tabs) are not text.
            if (c >= 0x20 && c != 0x7F) {
                typed.push_back(c);
            }
        }
        // Going on with nothing to insert would delete the selection.
        if (typed.empty()) {
            return;
        }
        std::string previous = value;
        ReplaceSelection(typed);
        Commit(std::move(previous));
        input->StopPropagation();
        return;
    }
    if (auto* key = dynamic_cast<KeyDownEvent*>(&event)) {
        const bool shift = (key->modifiers & Render::MODIFIER_SHIFT) != 0;
        // Either modifier works for the shortcuts below.
        const bool ctrl = (key->modifiers & (Render::MODIFIER_CTRL | Render::MODIFIER_GUI)) != 0;
        const std::size_t length = Length();
        // With Shift held, selectIndex stays behind and the selection grows or shrinks. Otherwise
        // both indices meet and the selection is gone. An index past the end is brought back to
        // length.
        auto moveTo = [&](std::size_t index) {
            cursorIndex = std::min(index, length);
            if (!shift) {
                selectIndex = cursorIndex;
            }
            MarkDirtyLayout();
        };
        // Stays true for keys the field takes without effect, such as Backspace in a read-only
        // field, so these do not reach ancestors either.
        bool handled = true;
        switch (key->keyCode) {
            case Render::Key::Backspace:
            case Render::Key::Delete: {
                if (readOnly) {
                    break;
                }
                std::string previous = value;
                // Without a selection the neighbouring character is selected, so both cases end in
                // one deletion. In "abc" with the cursor at 2, Backspace sets selectIndex to 1,
                // removes "b" and leaves the cursor at 1.
                if (!HasSelection()) {
                    if (key->keyCode == Render::Key::Backspace && cursorIndex > 0) {
                        selectIndex = cursorIndex - 1;
                    } else if (key->keyCode == Render::Key::Delete && cursorIndex < length) {
                        selectIndex = cursorIndex + 1;
                    }
                }
                // Still without a selection at the edge of the text, where there is nothing to
                // delete.
                if (HasSelection()) {
                    ReplaceSelection({});
                    Commit(std::move(previous));
                }
                break;
            }
            case Render::Key::Left:
                // An arrow without Shift first collapses the selection to its edge instead of
                // moving a step: between 2 and 5, Left goes to 2 and Right to 5.
                if (HasSelection() && !shift) {
                    moveTo(std::min(cursorIndex, selectIndex));
                } else {
                    // The index is unsigned, so 0 - 1 would wrap round to a huge number.
                    moveTo(cursorIndex > 0 ? cursorIndex - 1 : 0);
                }
                break;
            case Render::Key::Right:
                if (HasSelection() && !shift) {
                    moveTo(std::max(cursorIndex, selectIndex));
                } else {
                    moveTo(cursorIndex + 1);
                }
                break;
            case Render::Key::Home:
                moveTo(0);
                break;
            case Render::Key::End:
                moveTo(length);
                break;
            case Render::Key::A:
                if (ctrl) {
                    SelectAll();
                    MarkDirtyLayout();
                } else {
                    // A plain letter goes on bubbling; its text arrives separately as a
                    // TextInputEvent.
                    handled = false;
                }
                break;
            case Render::Key::C:
            case Render::Key::X:
                // A password never leaves its field.
                if (!ctrl) {
                    // The combination is taken even with nothing selected or in a password field,
                    // but the clipboard then keeps its content.
                    handled = false;
                } else if (HasSelection() && !passwordField) {
                    Render::Clipboard::SetText(SelectedText());
                    // In a read-only field, cutting only copies.
                    if (key->keyCode == Render::Key::X && !readOnly) {
                        std::string previous = value;
                        ReplaceSelection({});
                        Commit(std::move(previous));
                    }
                }
                break;
            case Render::Key::V:
                if (!ctrl) {
                    handled = false;
                } else if (!readOnly) {
                    std::u32string pasted;
                    for (const char32_t c : ToU32(Render::Clipboard::GetText())) {
                        // The same filter as for typed text: a pasted "a\nb" becomes "ab".
                        if (c >= 0x20 && c != 0x7F) {
                            pasted.push_back(c);
                        }
                    }
                    // A clipboard without usable text leaves the selection as it is.
                    if (!pasted.empty()) {
                        std::string previous = value;
                        ReplaceSelection(pasted);
                        Commit(std::move(previous));
                    }
                }
                break;
            default:
                // Keys the field has no use for, such as Return, remain available to ancestors.
                handled = false;
                break;
        }
        if (handled) {
            key->StopPropagation();
        }
        return;
    }
    if (auto* down = dynamic_cast<PointerDownEvent*>(&event)) {
        const float scale = GetPanel() != nullptr ? GetPanel()->Scale() : 1.0f;
        const LayoutRect box = ContentBox(*this);
        // From panel units to pixels from the start of the text, the measure of the caret offsets;
        // scrollX is the part hidden at the left.
        const float x = (down->position.x - box.x) * scale + scrollX;
        const std::vector<float> offsets = Render::Fonts::CaretOffsets(
            DisplayText(), computed.fontSize * scale, computed.unityFontStyleAndWeight);
        // Used when the pointer is right of the last midpoint, which puts the cursor at the end.
        std::size_t index = offsets.size() - 1;
        for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
            // The nearer edge of a character wins. With offsets 0, 10 and 20, x = 4 gives 0, x = 6
            // gives 1 and x = 17 gives 2.
            if (x < (offsets[i] + offsets[i + 1]) / 2.0f) {
                index = i;
                break;
            }
        }
        const bool shift = (down->modifiers & Render::MODIFIER_SHIFT) != 0;
        cursorIndex = index;
        // With Shift the old fixed end stays, so the click extends the selection.
        if (!shift) {
            selectIndex = index;
        }
        // Comes last, because it replaces the cursor set by the click.
        if (down->clickCount >= 2) {
            SelectAll();
        }
        MarkDirtyLayout();
    }
}

}  // namespace Engine::Ui
