/*
 * Canvas elements are built as scene objects, driven with events injected into a headless window,
 * and checked through click counters, field state, computed rectangles and pixels read back. The
 * fixture owns the window and a CanvasInput attached to it; Send, Click, Key and Type all end in
 * InjectEvent, while Draw runs one whole frame through CanvasPass. Coordinates are output pixels
 * with the origin at the top left, in an area of 320 x 200. Most layouts use a scale factor left
 * at its default, so canvas units can be read as pixels there.
 */
#include "engine/canvas/Placement.h"
#include "engine/canvasui/Button.h"
#include "engine/canvasui/Canvas.h"
#include "engine/canvasui/CanvasInput.h"
#include "engine/canvasui/CanvasPass.h"
#include "engine/canvasui/Image.h"
#include "engine/canvasui/InputField.h"
#include "engine/canvasui/LayoutGroup.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/canvasui/Text.h"
#include "engine/render/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Engine::CanvasUi {
namespace {

using Engine::Canvas::Placement;
using Engine::Events::Event;
using Engine::Events::EventType;
using Scene::GameObject;

constexpr Color GREY{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color BLUE{0.0f, 0.0f, 1.0f, 1.0f};

// The size must agree with the one given to SetOutputSize and ScreenRectOf, or clicks, rectangles
// and pixels would be measured against different areas.
Render::WindowDef Headless() {
    Render::WindowDef def;
    def.width = 320;
    def.height = 200;
    def.headless = true;
    return def;
}

GameObject& Element(GameObject& parent, const char* name, const Placement& placement) {
    return RectTransform::CreateElement(parent, name, placement);
}

// A button of 100 x 40 with its top-left corner at `corner`, a coloured picture and a label.
Button& MakeButton(GameObject& parent, const char* name, Vector2 corner, int& clicks) {
    GameObject& object = Element(parent, name, Placement::At({0.0f, 0.0f}, {100.0f, 40.0f}, corner));
    object.AddComponent<Image>().SetColor(GREY);
    auto& button = object.AddComponent<Button>();
    // The counter is held by reference, so it has to outlive every click the button can still
    // receive; the tests keep it as a local for their whole body.
    button.onClick += [&clicks] { ++clicks; };
    // The label is a child stretched over the whole button, so a click anywhere on the button also
    // falls on the label's rectangle.
    Element(object, "Label", Placement::Stretch()).AddComponent<Text>().SetText(name);
    return button;
}

class CanvasUiTest : public ::testing::Test {
protected:
    GameObject& MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
        GameObject& object = GameObject::Create(name);
        object.AddComponent<Canvas>().SetSortingOrder(sortingOrder);
        return object;
    }

    // The finger number matters only for finger events; mouse callers leave it at 0.
    void Send(EventType type, float x, float y, std::int32_t finger = 0) {
        Event event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.which = finger;
        event.button = Events::MouseButton::Left;
        window.InjectEvent(event);
    }
    void Click(float x, float y) {
        Send(EventType::MouseButtonDown, x, y);
        Send(EventType::MouseButtonUp, x, y);
    }
    void Key(Events::Key key) {
        Event event;
        event.type = EventType::KeyDown;
        event.key = key;
        window.InjectEvent(event);
    }
    void Type(const std::string& text) {
        Event event;
        event.type = EventType::TextInput;
        event.text = text;
        window.InjectEvent(event);
    }
    Platform::Image Draw() {
        // Clearing to opaque black gives the pixel checks a known background: a pixel of another
        // colour was drawn by the pass.
        window.BeginFrame({0.0f, 0.0f, 0.0f, 1.0f});
        CanvasPass::Draw(window.GetRenderer());
        window.Present();
        return window.ReadPixels();
    }

    // Order matters here: the input is built from the window and its callback reads
    // uiTakesPointer, so both come first. Members are destroyed in reverse, which removes the
    // input before the window it was given.
    TestSupport::FrameHarness harness;
    Render::Window window{Headless()};
    bool uiTakesPointer = false;
    std::unique_ptr<CanvasInput> input = [this] {
        // The callback reads the flag when it is called, so a test can set uiTakesPointer after
        // the fixture is built.
        auto made = std::make_unique<CanvasInput>(window, [this] { return uiTakesPointer; });
        made->SetOutputSize(320, 200);
        return made;
    }();
};

TEST_F(CanvasUiTest, MouseAndFingerClicksReachTheButtonThroughItsLabel) {
    GameObject& canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Play", {10.0f, 10.0f}, clicks);

    Click(50, 30);  // on the label, which lets the pointer through
    EXPECT_EQ(clicks, 1);
    Send(EventType::FingerDown, 20, 20, 4);
    // The release is at another point than the press but still inside the button, which spans x 10
    // to 110 and y 10 to 50, so it counts as a click.
    Send(EventType::FingerUp, 90, 45, 4);
    EXPECT_EQ(clicks, 2);
    Click(150, 30);  // beside it
    EXPECT_EQ(clicks, 2);
}

TEST_F(CanvasUiTest, APressAndAReleaseOverDifferentPlacesClickNothing) {
    GameObject& canvas = MakeCanvas();
    int first = 0;
    int second = 0;
    MakeButton(canvas, "First", {10.0f, 10.0f}, first);
    MakeButton(canvas, "Second", {10.0f, 100.0f}, second);

    // The first gesture goes from one button to the other, the second from a button to empty
    // space; neither may count for the place of the press or of the release.
    Send(EventType::MouseButtonDown, 50, 30);
    Send(EventType::MouseButtonUp, 50, 120);
    Send(EventType::MouseButtonDown, 50, 120);
    Send(EventType::MouseButtonUp, 250, 120);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST_F(CanvasUiTest, ButtonsThatAreHiddenCoveredOrOffTakeNoClick) {
    GameObject& canvas = MakeCanvas();
    int inactive = 0;
    int covered = 0;
    int off = 0;
    int ignored = 0;
    MakeButton(canvas, "Inactive", {0.0f, 0.0f}, inactive).gameObject().SetActive(false);
    MakeButton(canvas, "Covered", {0.0f, 50.0f}, covered);
    // Added after the button it hides and with the same rectangle, so it lies on top and takes the
    // pointer although it has no click handler.
    Element(canvas, "Cover", Placement::At({0.0f, 0.0f}, {100.0f, 40.0f}, {0.0f, 50.0f}))
        .AddComponent<Image>()
        .SetColor(RED);
    MakeButton(canvas, "Off", {0.0f, 100.0f}, off).SetInteractable(false);
    Button& disabled = MakeButton(canvas, "Disabled", {0.0f, 150.0f}, ignored);
    disabled.SetEnabled(false);

    // The buttons are 40 high and start at y 0, 50, 100 and 150, so each click lands at the middle
    // height of one of them.
    for (const float y : {20.0f, 70.0f, 120.0f, 170.0f}) {
        Click(50, y);
    }
    EXPECT_EQ(inactive + covered + off + ignored, 0);

    // A picture that lets the pointer through no longer covers.
    Scene::GameObject::Find("Cover")->GetComponent<Image>()->SetRaycastTarget(false);
    Click(50, 70);
    EXPECT_EQ(covered, 1);
}

TEST_F(CanvasUiTest, TheCanvasOfHigherSortingOrderIsOnTopWhateverItsCreationOrder) {
    // The canvas meant to be on top is created first, so creation order alone would give the
    // opposite result.
    GameObject& over = MakeCanvas("Over", 5);
    GameObject& under = MakeCanvas("Under", 0);
    int top = 0;
    int bottom = 0;
    MakeButton(over, "Top", {0.0f, 0.0f}, top).GetComponent<Image>()->SetColor(BLUE);
    MakeButton(under, "Bottom", {0.0f, 0.0f}, bottom).GetComponent<Image>()->SetColor(RED);

    Click(20, 20);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 0);
    const Platform::Image pixels = Draw();
    // The point is inside both buttons but near their top right corner, away from the middle of
    // the label.
    EXPECT_EQ(pixels.At(95, 5), BLUE);  // the top button's picture is drawn last
    // Collected elements come in drawing order, so the front one is the lowest: the button of the
    // canvas with sorting order 0.
    ASSERT_EQ(CanvasPass::Collect({320, 200}).front().object, &under.transform().GetChild(0).gameObject());
}

TEST_F(CanvasUiTest, APressTheMarkupUiTakesNeverReachesTheCanvas) {
    GameObject& canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, "Play", {10.0f, 10.0f}, clicks);
    // Set before the press, because the question whether another layer takes the pointer is put at
    // that time.
    uiTakesPointer = true;
    Click(50, 30);
    EXPECT_EQ(clicks, 0);
}

TEST_F(CanvasUiTest, ButtonsRebuiltUnderAContainerTakeClicksAndTheOldOnesAreGone) {
    GameObject& canvas = MakeCanvas();
    GameObject& container = Element(canvas, "Objects", Placement::Stretch());
    int old = 0;
    MakeButton(container, "Old", {10.0f, 10.0f}, old);
    // Counting down keeps the remaining indices valid whether or not a destroyed child leaves the
    // list at once. The index is tested before it is lowered, so an unsigned zero ends the loop
    // without wrapping inside it.
    for (std::size_t index = container.transform().ChildCount(); index-- > 0;) {
        Scene::Object::Destroy(container.transform().GetChild(index).gameObject());
    }
    // A frame passes before the new button is made in the same place, so the destroyed one has had
    // its chance to go.
    harness.Step();
    int fresh = 0;
    MakeButton(container, "New", {10.0f, 10.0f}, fresh);
    Click(50, 30);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(fresh, 1);
}

TEST_F(CanvasUiTest, ScaleFactorAndAnchorsPlaceThePicturesInOutputPixels) {
    GameObject& canvas = MakeCanvas();
    canvas.GetComponent<Canvas>()->SetScaleFactor(2.0f);  // the canvas is 160 x 100 units
    // Anchored to the bottom right, 20 x 10 units become 40 x 20 pixels, covering x 280 to 320 and
    // y 180 to 200.
    GameObject& corner = Element(canvas, "Corner", Placement::At({1.0f, 1.0f}, {20.0f, 10.0f}));
    corner.AddComponent<Image>().SetColor(BLUE);
    GameObject& inner = Element(corner, "Inner", Placement::At({0.0f, 0.0f}, {5.0f, 5.0f}));
    inner.AddComponent<Image>().SetColor(RED);

    const auto rect = RectTransform::ScreenRectOf(inner, {320, 200});
    ASSERT_TRUE(rect.has_value());
    // The inner element starts at its parent's top left corner, and its 5 x 5 units double to 10 x
    // 10 pixels at 280, 180.
    EXPECT_EQ(*rect, (Render::PixelRect{280, 180, 10, 10}));
    const Platform::Image pixels = Draw();
    // The three points lie in the inner picture, in the outer one beside it, and just left of
    // both, where the background must remain.
    EXPECT_EQ(pixels.At(285, 185), RED);
    EXPECT_EQ(pixels.At(315, 195), BLUE);
    EXPECT_EQ(pixels.At(275, 195), (Color{0.0f, 0.0f, 0.0f, 1.0f}));
    // An object outside a canvas has no screen rectangle, and the answer is an empty optional
    // rather than a rectangle of zero size.
    EXPECT_FALSE(RectTransform::ScreenRectOf(GameObject::Create("Loose"), {320, 200}).has_value());
}

TEST_F(CanvasUiTest, TextIsDrawnInsideItsRectangle) {
    GameObject& canvas = MakeCanvas();
    auto& label = Element(canvas, "Label", Placement::At({0.0f, 0.0f}, {200.0f, 40.0f}, {10.0f, 10.0f}))
                      .AddComponent<Text>();
    label.SetText("Версия 1.0");
    label.SetFontSize(20.0f);
    const Platform::Image pixels = Draw();
    std::size_t inside = 0;
    std::size_t outside = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            // The conditional below picks which counter to raise. The rectangle is half-open: x 10
            // to 209 and y 10 to 49 are inside.
            if (pixels.At(x, y) != Color{0.0f, 0.0f, 0.0f, 1.0f}) {
                (x >= 10 && x < 210 && y >= 10 && y < 50 ? inside : outside) += 1;
            }
        }
    }
    // A low threshold proves that glyphs appeared without tying the test to the exact shapes of a
    // font, while a single stray pixel outside fails.
    EXPECT_GT(inside, 50u);
    EXPECT_EQ(outside, 0u);
}

TEST_F(CanvasUiTest, InputFieldTakesTypedTextWhileFocused) {
    GameObject& canvas = MakeCanvas();
    GameObject& object = Element(canvas, "Input", Placement::At({0.0f, 0.0f}, {200.0f, 30.0f}));
    object.AddComponent<Image>().SetColor(GREY);
    auto& field = object.AddComponent<InputField>();
    auto& shown = Element(object, "Text", Placement::Stretch()).AddComponent<Text>();
    auto& hint = Element(object, "Placeholder", Placement::Stretch()).AddComponent<Text>();
    // The field writes its text into one component and shows the other only as a hint, so both
    // must be connected before their state is checked.
    field.SetTextComponent(&shown);
    field.SetPlaceholder(&hint);
    std::string ended;
    field.onEndEdit += [&ended](const std::string& text) { ended = text; };

    // Nothing has focus yet, so the text is dropped and the hint stays visible.
    Type("ignored");
    EXPECT_EQ(field.GetText(), "");
    EXPECT_TRUE(hint.gameObject().ActiveSelf());
    Click(20, 15);
    ASSERT_TRUE(field.IsFocused());
    Type("Мир");
    Type("!");
    // The first Backspace removes the one-byte "!", the second the last Cyrillic letter, which
    // takes two bytes in UTF-8. Removing a single byte would leave a broken character.
    Key(Events::Key::Backspace);
    Key(Events::Key::Backspace);  // a two-byte letter goes whole
    EXPECT_EQ(field.GetText(), "Ми");
    EXPECT_EQ(shown.GetText(), "Ми");
    EXPECT_FALSE(hint.gameObject().ActiveSelf());

    // Pressing outside the field ends the edit: focus goes and onEndEdit receives the final text.
    Click(300, 150);  // elsewhere
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, "Ми");
    Type("x");
    EXPECT_EQ(field.GetText(), "Ми");

    Click(20, 15);
    // Return is the other way to end an edit, with no click elsewhere.
    Key(Events::Key::Return);
    EXPECT_FALSE(field.IsFocused());
}

TEST_F(CanvasUiTest, ALayoutGroupStacksItsActiveChildrenAndClicksFollowThem) {
    GameObject& canvas = MakeCanvas();
    GameObject& list = Element(canvas, "List", Placement::At({0.0f, 0.0f}, {120.0f, 190.0f}, {10.0f, 5.0f}));
    auto& group = list.AddComponent<LayoutGroup>();
    group.SetPadding(5.0f);
    group.SetSpacing(10.0f);
    int first = 0;
    int hidden = 0;
    int third = 0;
    MakeButton(list, "First", {300.0f, 300.0f}, first);  // its own position is not used
    MakeButton(list, "Hidden", {0.0f, 0.0f}, hidden).gameObject().SetActive(false);
    Button& last = MakeButton(list, "Third", {0.0f, 0.0f}, third);

    // 40 high each: the first at y 10, the third right after it (the hidden one takes no room).
    EXPECT_EQ(RectTransform::ScreenRectOf(last.gameObject(), {320, 200}),
              (Render::PixelRect{15, 60, 110, 40}));
    // These points fall in the rows y 10 to 50 and 60 to 100, so hits must follow the computed
    // layout and not the placements given at creation.
    Click(20, 30);
    Click(20, 70);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(hidden, 0);

    group.SetDirection(LayoutGroup::Direction::Horizontal);
    // Side by side, the first button keeps its width of 100 from x 15 to 115, and spacing puts the
    // third at 125. The height now fills the list: 190 less twice the padding is 180.
    EXPECT_EQ(RectTransform::ScreenRectOf(last.gameObject(), {320, 200}),
              (Render::PixelRect{125, 10, 100, 180}));
}

}  // namespace
}  // namespace Engine::CanvasUi
