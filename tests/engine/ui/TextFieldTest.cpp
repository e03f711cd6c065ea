/*
 * Types into two text fields of a loaded document through UiDriver and checks their value, caret,
 * selection and displayed text. Input goes by way of the driver's keys, typing and clicks, so
 * focus and event delivery take part in each result. The fixture builds a new driver and document
 * for each test, and no typed text carries over.
 */
#include "engine/ui/TextField.h"

#include "engine/ui/UiDocument.h"
#include "engine/ui/UiDriver.h"
#include "tests/engine/ui/UiFixtures.h"

#include <gtest/gtest.h>

namespace Engine::Ui {
namespace {

using Render::Key;

// The driver is declared first, so it is destroyed last, after the document and the field pointers
// have been released.
class TextFieldTyping : public ::testing::Test {
protected:
    TextFieldTyping() {
        Testing::UseFixtures();
        document = driver.LoadDocument("UI/Overlay");
        email = document->RootVisualElement()->Q<TextField>("email");
        password = document->RootVisualElement()->Q<TextField>("password");
    }
    UiDriver driver{640, 480};
    std::shared_ptr<UiDocument> document;
    std::shared_ptr<TextField> email;
    std::shared_ptr<TextField> password;
};

TEST_F(TextFieldTyping, TypedTextGoesInAtTheCaretAndEditsFollowIt) {
    std::vector<std::string> changes;
    email->RegisterCallback<ChangeEvent<std::string>>(
        [&changes](ChangeEvent<std::string>& change) { changes.push_back(change.newValue); });
    ASSERT_TRUE(driver.Type("email", "user@mail.ru"));
    EXPECT_EQ(driver.Text("email"), "user@mail.ru");
    // The caret counts code points, not bytes. Later "Жser@mail." has 10 of them in 11 bytes, and
    // one step left from the end must give 9.
    EXPECT_EQ(email->CursorIndex(), 12u);

    driver.PressKey(Key::Home);
    driver.TypeText("Ж");
    EXPECT_EQ(email->Value(), "Жuser@mail.ru");
    driver.PressKey(Key::Delete);
    EXPECT_EQ(email->Value(), "Жser@mail.ru");
    driver.PressKey(Key::End);
    driver.PressKey(Key::Backspace);
    driver.PressKey(Key::Backspace);
    EXPECT_EQ(email->Value(), "Жser@mail.");
    driver.PressKey(Key::Left);
    EXPECT_EQ(email->CursorIndex(), 9u);
    EXPECT_EQ(changes.back(), "Жser@mail.");
    // One change comes from the whole typed address, one from "Ж", one from Delete and two from
    // Backspace. Caret moves raise none.
    EXPECT_EQ(changes.size(), 5u);
}

TEST_F(TextFieldTyping, SelectionIsReplacedByTypingAndRemovedByBackspace) {
    ASSERT_TRUE(driver.Type("email", "hello world"));
    // Typing left the caret at the end, so two steps with Shift held select the last two
    // characters.
    driver.PressKey(Key::Left, Render::MODIFIER_SHIFT);
    driver.PressKey(Key::Left, Render::MODIFIER_SHIFT);
    EXPECT_EQ(email->SelectedText(), "ld");
    driver.TypeText("LD!");
    EXPECT_EQ(email->Value(), "hello worLD!");
    driver.PressKey(Key::A, Render::MODIFIER_CTRL);
    driver.PressKey(Key::Backspace);
    EXPECT_EQ(email->Value(), "");
}

TEST_F(TextFieldTyping, PasswordIsMaskedPerCodePointAndCappedAtMaxLength) {
    ASSERT_TRUE(driver.Type("password", "пароль12345"));
    // Eight code points are kept although they take 14 bytes, so the cap never cuts a letter in
    // half.
    EXPECT_EQ(password->Value(), "пароль12");  // max-length 8
    EXPECT_EQ(password->DisplayText(), "********");
    password->SetMaskChar(U'•');
    EXPECT_EQ(password->DisplayText(), "••••••••");
}

TEST_F(TextFieldTyping, ControlCharactersAreNotTypedAndKeysGoOnlyToTheFocusedField) {
    ASSERT_TRUE(driver.Type("email", "a\tb\nc"));
    EXPECT_EQ(email->Value(), "abc");
    ASSERT_TRUE(driver.Type("password", "x"));
    EXPECT_EQ(email->Value(), "abc");
    EXPECT_EQ(password->Value(), "x");
}

TEST_F(TextFieldTyping, ClickingPlacesTheCaretNearThePointer) {
    email->SetValueWithoutNotify("abcdef");
    driver.Layout();
    const auto bounds = driver.PixelBounds("email");
    driver.ClickAt(bounds.x + 2, bounds.y + bounds.height / 2);
    EXPECT_EQ(email->CursorIndex(), 0u);
    // A click close to the right edge gives 6, the position after the last character.
    driver.ClickAt(bounds.Right() - 2, bounds.y + bounds.height / 2);
    EXPECT_EQ(email->CursorIndex(), 6u);
}

TEST_F(TextFieldTyping, CopyAndPasteGoThroughTheClipboardButNeverCopyAPassword) {
    ASSERT_TRUE(driver.Type("email", "copy me"));
    driver.PressKey(Key::A, Render::MODIFIER_CTRL);
    driver.PressKey(Key::X, Render::MODIFIER_CTRL);
    EXPECT_EQ(email->Value(), "");
    ASSERT_TRUE(driver.Type("password", "secret"));
    driver.PressKey(Key::A, Render::MODIFIER_CTRL);
    // The clipboard still holds the text cut from the email field. Had this copy worked, the paste
    // below would bring "secret".
    driver.PressKey(Key::C, Render::MODIFIER_CTRL);
    ASSERT_TRUE(driver.Click("email"));
    driver.PressKey(Key::V, Render::MODIFIER_CTRL);
    EXPECT_EQ(email->Value(), "copy me");
}

TEST_F(TextFieldTyping, DisabledFieldTakesNoText) {
    email->SetEnabled(false);
    driver.Type("email", "nope");
    EXPECT_EQ(email->Value(), "");
}

}  // namespace
}  // namespace Engine::Ui
