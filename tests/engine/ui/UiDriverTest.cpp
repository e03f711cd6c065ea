/*
 * Drives whole documents through UiDriver as a user would, with clicks, wheel, keys and rendering
 * to an image, and checks what reaches the elements. The OverlayDriver tests share a fixture that
 * loads one document at 640 by 480. The later tests build their own driver because they need
 * another size, other settings or several documents. Clicks are aimed at an element's place on
 * screen, so what lies on top decides who receives them.
 */
#include "engine/ui/UiDriver.h"

#include "engine/core/Console.h"
#include "engine/platform/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/DropdownField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiDocument.h"
#include "engine/ui/UiRuntime.h"
#include "tests/engine/ui/UiFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Engine::Ui {
namespace {

class OverlayDriver : public ::testing::Test {
protected:
    OverlayDriver() {
        Testing::UseFixtures();
        document = driver.LoadDocument("UI/Overlay");
    }
    // Looks the root up at each call, so a test that disables and enables the document does not go
    // on using an earlier root.
    VisualElement& Root() { return *document->RootVisualElement(); }

    UiDriver driver{640, 480};
    std::shared_ptr<UiDocument> document;
};

TEST_F(OverlayDriver, ButtonClickRaisesClickedOnce) {
    ASSERT_TRUE(document) << driver.LastError();
    int clicks = 0;
    Root().Q<Button>("ok")->clicked += [&clicks] { ++clicks; };
    ASSERT_TRUE(driver.Click("ok"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(OverlayDriver, ClickBubblesWithItsTargetAfterTrickling) {
    std::vector<std::string> order;
    VisualElement* target = nullptr;
    // Makes a callback that logs its own label. The label is captured by value because the
    // parameter refers to a temporary that is gone when the click arrives; the list and the target
    // are captured by reference and outlive the clicks.
    auto record = [&order, &target](const std::string& who) {
        return [&order, &target, who](ClickEvent& click) {
            order.push_back(who);
            target = click.target;
        };
    };
    // The bubbling callback is registered before the trickling one, yet it must run last. The
    // phase sets the order, not the registration.
    Root().Q("backdrop")->RegisterCallback<ClickEvent>(record("backdrop-bubble"));
    Root().Q("backdrop")->RegisterCallback<ClickEvent>(record("backdrop-trickle"), TrickleDown::TrickleDown);
    Root().Q("panel")->RegisterCallback<ClickEvent>(record("panel"));
    Root().Q("link")->RegisterCallback<ClickEvent>(record("link"));

    ASSERT_TRUE(driver.Click("link"));
    EXPECT_EQ(order, (std::vector<std::string>{"backdrop-trickle", "link", "panel", "backdrop-bubble"}));
    // Each callback overwrites the target, so this is what the backdrop saw at the end of
    // bubbling: still the link, not the element whose callback was running.
    EXPECT_EQ(target, Root().Q("link").get());
}

TEST_F(OverlayDriver, BackdropRuleSeesItselfOnlyForBareClicks) {
    int closes = 0;
    // A plain pointer is enough, as the tree keeps the backdrop alive. A shared pointer captured
    // in the element's own callback would make it own itself.
    VisualElement* backdrop = Root().Q("backdrop").get();
    backdrop->RegisterCallback<ClickEvent>([&closes, backdrop](ClickEvent& click) {
        // Clicks on children bubble up to here too, so comparing the target is what tells a bare
        // click from one on the title.
        if (click.target == backdrop) {
            ++closes;
        }
    });
    ASSERT_TRUE(driver.Click("title"));
    EXPECT_EQ(closes, 0);
    driver.ClickAt(630, 470);  // bare backdrop, away from the panel
    EXPECT_EQ(closes, 1);
}

TEST_F(OverlayDriver, DisabledButtonIgnoresClicksButParentsStillHearThem) {
    int clicks = 0;
    int rowClicks = 0;
    Root().Q<Button>("disabled-button")->clicked += [&clicks] { ++clicks; };
    Root().Q("row")->RegisterCallback<ClickEvent>([&rowClicks](ClickEvent&) { ++rowClicks; });
    // Click returns true even for a disabled button: its result says the pointer was sent, not
    // that the button acted on it.
    ASSERT_TRUE(driver.Click("disabled-button"));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(rowClicks, 1);
    EXPECT_FALSE(driver.IsEnabled("disabled-button"));
}

TEST_F(OverlayDriver, HiddenClassHidesAndRemovingItShows) {
    EXPECT_FALSE(driver.IsVisible("secret-button"));
    // An element that is not displayed has no place to aim at, so Click fails and leaves the
    // reason in LastError.
    EXPECT_FALSE(driver.Click("secret-button"));
    EXPECT_NE(driver.LastError().find("not displayed"), std::string::npos);

    // The class sits on the parent, and taking it off is enough to show the button inside. The
    // test calls no Layout of its own before asking.
    Root().Q("secret")->RemoveFromClassList("hidden");
    EXPECT_TRUE(driver.IsVisible("secret-button"));
    int clicks = 0;
    Root().Q<Button>("secret-button")->clicked += [&clicks] { ++clicks; };
    EXPECT_TRUE(driver.Click("secret-button"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(OverlayDriver, CoveredElementDoesNotGetTheClick) {
    // "cover" lies over the top-left corner; put a button under it.
    auto under = std::make_shared<Button>("under");
    under->SetName("under");
    under->Style().position = Position::Absolute;
    under->Style().left = Length::Px(0);
    under->Style().top = Length::Px(0);
    under->Style().width = Length::Px(10);
    under->Style().height = Length::Px(10);
    // Index 0 puts the button before its siblings, and later siblings lie above earlier ones, so
    // the cover ends up on top of it.
    Root().Insert(0, under);
    int clicks = 0;
    under->clicked += [&clicks] { ++clicks; };
    // Click still succeeds, since the button is displayed and has a place on screen. Only the
    // counter shows that another element took the press.
    ASSERT_TRUE(driver.Click("under"));
    EXPECT_EQ(clicks, 0);
}

TEST_F(OverlayDriver, PressOnOneElementAndReleaseOnAnotherIsNoClick) {
    int clicks = 0;
    Root().Q<Button>("ok")->clicked += [&clicks] { ++clicks; };
    const auto ok = driver.PixelBounds("ok");
    const auto title = driver.PixelBounds("title");
    // Two pixels inside the corner keeps both points within their elements, so the press lands on
    // one and the release on the other.
    driver.PointerDown(ok.x + 2, ok.y + 2);
    driver.PointerUp(title.x + 2, title.y + 2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(OverlayDriver, DropdownOpensAndAChoiceIsPicked) {
    auto dropdown = Root().Q<DropdownField>("choice");
    ASSERT_TRUE(dropdown);
    std::string changedTo;
    dropdown->RegisterCallback<ChangeEvent<std::string>>(
        [&changedTo](ChangeEvent<std::string>& change) { changedTo = change.newValue; });
    EXPECT_EQ(driver.Text("choice"), "One");
    ASSERT_TRUE(driver.Click("choice"));
    ASSERT_TRUE(dropdown->IsOpen());

    // The third item of the opened list.
    auto items = dropdown->GetPanel()->VisualTree().Query<Label>({}, "unity-base-dropdown__item");
    ASSERT_EQ(items.size(), 3u);
    // The bounds are read while the list is open and are then clicked as raw coordinates, so the
    // choice goes through hit testing like a real one.
    const LayoutRect item = items[2]->WorldBound();
    driver.ClickAt(item.x + item.width / 2, item.y + item.height / 2);
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(dropdown->Index(), 2);
    EXPECT_EQ(changedTo, "Three");

    // A click outside closes the list without a change.
    ASSERT_TRUE(driver.Click("choice"));
    driver.ClickAt(1, 470);
    EXPECT_FALSE(dropdown->IsOpen());
    EXPECT_EQ(dropdown->Index(), 2);
}

TEST_F(OverlayDriver, WheelScrollsAScrollViewWithinItsContent) {
    auto list = Root().Q<ScrollView>("list");
    ASSERT_TRUE(list);
    for (int i = 0; i < 20; ++i) {
        auto row = std::make_shared<Label>("Row " + std::to_string(i));
        row->Style().height = Length::Px(20);
        list->Add(row);
    }
    driver.Layout();
    // 20 rows of 20 units each make 400, which must exceed the height of the view or there would
    // be nothing to scroll.
    EXPECT_EQ(list->Content()->Layout().height, 400.0f);
    const auto bounds = driver.PixelBounds("list");
    driver.Wheel(bounds.x + 5, bounds.y + 5, 2);
    // The exact product holds only while two steps stay below MaxScroll. The next call asks for
    // far more and must stop at that limit.
    EXPECT_EQ(list->ScrollOffset().y, 2 * ScrollView::WHEEL_STEP);
    driver.Wheel(bounds.x + 5, bounds.y + 5, 100);
    EXPECT_FLOAT_EQ(list->ScrollOffset().y, list->MaxScroll());
    // The rows moved up with the content.
    EXPECT_LT(list->Content()->WorldBound().y, list->WorldBound().y);
}

TEST_F(OverlayDriver, CyrillicAndEmojiTextRendersToAPng) {
    // The folder must live until the image has been loaded, so it is held in a local for the whole
    // test.
    const TestSupport::TempFolder folder;
    const auto path = folder.Path() / "overlay.png";
    ASSERT_TRUE(driver.RenderToPng(path.string())) << driver.LastError();
    const Platform::Image shot = Platform::Image::LoadFromFile(path.string());
    ASSERT_EQ(shot.width, 640);

    // The title's box holds light text pixels over the dark panel.
    const auto title = driver.PixelBounds("title");
    // Light text needs all three channels high, while the emoji is told apart by its low blue. One
    // pixel cannot count for both, so text and emoji are each shown to be drawn.
    std::size_t bright = 0;
    std::size_t coloured = 0;
    for (int y = static_cast<int>(title.y); y < static_cast<int>(title.Bottom()); ++y) {
        for (int x = static_cast<int>(title.x); x < static_cast<int>(title.Right()); ++x) {
            const Color c = shot.At(x, y);
            if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) {
                ++bright;
            }
            if (c.r > 0.6f && c.b < 0.3f) {  // the yellow bulb
                ++coloured;
            }
        }
    }
    // Both limits are lower bounds, so differences in glyph shape or edge smoothing do not matter.
    EXPECT_GT(bright, 50u);
    EXPECT_GT(coloured, 10u);
}

TEST_F(OverlayDriver, BackgroundImageFromResourcesIsDrawn) {
    auto panel = Root().Q("panel");
    panel->Style().backgroundImage = Background::FromPath("UI/Backgrounds/test_bg");
    const TestSupport::TempFolder folder;
    const auto path = folder.Path() / "background.png";
    ASSERT_TRUE(driver.RenderToPng(path.string()));
    const Platform::Image shot = Platform::Image::LoadFromFile(path.string());
    const auto bounds = driver.PixelBounds("panel");
    // The sample lies three pixels inside the lower left corner, within the panel's box. Its green
    // should be 200 / 255, about 0.78, with 0.05 of room either way.
    const Color c = shot.At(static_cast<int>(bounds.x + 3), static_cast<int>(bounds.Bottom() - 3));
    EXPECT_NEAR(c.g, 200 / 255.0f, 0.05f);
    EXPECT_LT(c.r, 0.1f);
}

TEST_F(OverlayDriver, TabMovesFocusThroughFocusableElements) {
    ASSERT_TRUE(driver.Click("email"));
    EXPECT_TRUE(Root().Q("email")->IsFocused());
    driver.PressKey(Render::Key::Tab);
    EXPECT_TRUE(Root().Q("password")->IsFocused());
    driver.PressKey(Render::Key::Tab);
    EXPECT_TRUE(Root().Q("ok")->IsFocused());  // the disabled button is skipped later
    driver.PressKey(Render::Key::Tab, Render::MODIFIER_SHIFT);
    EXPECT_TRUE(Root().Q("password")->IsFocused());
    int clicks = 0;
    Root().Q<Button>("ok")->clicked += [&clicks] { ++clicks; };
    // Shift+Tab has just moved focus back to the password field, so the button is focused again
    // before Return is pressed.
    Root().Q("ok")->Focus();
    driver.PressKey(Render::Key::Return);
    EXPECT_EQ(clicks, 1);
}

TEST_F(OverlayDriver, DisablingTheDocumentRemovesItAndEnablingRebuildsIt) {
    // The changed text is a marker. If enabling brought the old tree back, it would still read
    // "changed" instead of the document's own title.
    Root().Q<Label>("title")->SetText("changed");
    document->Disable();
    EXPECT_FALSE(driver.Exists("title"));
    document->Enable();
    EXPECT_EQ(driver.Text("title"), "Профиль 💡");
}

TEST(UiDriver, ScaledPanelMapsPointerPixelsToPanelUnits) {
    Testing::UseFixtures();
    UiDriver driver(960, 540);
    auto settings = std::make_shared<PanelSettings>();
    settings->referenceResolution = {1920, 1080};
    settings->match = 1.0f;
    auto document = driver.LoadDocument("UI/Overlay", settings);
    ASSERT_TRUE(document);
    // With match at 1 the height decides: 540 / 1080 = 0.5. The root is then 960 / 0.5 = 1920
    // units wide, and 400 units cover 200 pixels.
    EXPECT_FLOAT_EQ(settings->GetPanel().Scale(), 0.5f);
    EXPECT_FLOAT_EQ(settings->GetPanel().VisualTree().Layout().width, 1920.0f);
    EXPECT_FLOAT_EQ(driver.PixelBounds("panel").width, 200.0f);  // 400 units

    int clicks = 0;
    document->RootVisualElement()->Q<Button>("ok")->clicked += [&clicks] { ++clicks; };
    // The driver aims in pixels, so the click reaches the button only if the panel divides the
    // position by its scale.
    ASSERT_TRUE(driver.Click("ok"));
    EXPECT_EQ(clicks, 1);

    // A change of the shared settings reaches the panel at the next layout.
    settings->referenceResolution = {960, 540};
    driver.Layout();
    // The window is still 540 high, and 540 / 540 gives 1.
    EXPECT_FLOAT_EQ(settings->GetPanel().Scale(), 1.0f);
}

TEST(UiDriver, DocumentOfHigherSortingOrderCoversTheOthers) {
    Testing::UseFixtures();
    UiDriver driver(640, 480);
    auto below = driver.LoadDocument("UI/Overlay");
    ASSERT_TRUE(below);
    // A full-screen overlay document above it, as a prompt built in code.
    auto prompt = std::make_shared<UiDocument>();
    prompt->SetPanelSettings(driver.DefaultPanelSettings());
    prompt->SetSortingOrder(1000);
    prompt->Enable();
    auto cover = std::make_shared<Button>("Later");
    cover->SetName("later");
    // Growing to fill the root makes this button cover the screen, so it lies over "ok" wherever
    // that is placed.
    cover->Style().flexGrow = 1.0f;
    prompt->RootVisualElement()->Add(cover);

    int belowClicks = 0;
    int promptClicks = 0;
    below->RootVisualElement()->Q<Button>("ok")->clicked += [&belowClicks] { ++belowClicks; };
    cover->clicked += [&promptClicks] { ++promptClicks; };
    // Click aims at the spot where "ok" is, but the document with the higher sorting order is hit
    // first.
    ASSERT_TRUE(driver.Click("ok"));
    EXPECT_EQ(belowClicks, 0);
    EXPECT_EQ(promptClicks, 1);

    prompt->Disable();
    ASSERT_TRUE(driver.Click("ok"));
    EXPECT_EQ(belowClicks, 1);
}

TEST(UiDriver, EmptyPartsOfADocumentLeaveThePointerToWhatIsUnder) {
    UiDriver driver(640, 480);
    // Settings and sorting order are given before Enable, so the document is complete when it goes
    // live. Documents made here share the driver's default settings and differ only in their
    // order.
    auto makeDocument = [&driver](int sortingOrder) {
        auto document = std::make_shared<UiDocument>();
        document->SetPanelSettings(driver.DefaultPanelSettings());
        document->SetSortingOrder(sortingOrder);
        document->Enable();
        return document;
    };
    auto below = makeDocument(0);
    auto button = std::make_shared<Button>("OK");
    button->SetName("ok");
    below->RootVisualElement()->Add(button);
    // An empty document above it, as a closed menu leaves its own.
    auto empty = makeDocument(1000);

    int clicks = 0;
    button->clicked += [&clicks] { ++clicks; };
    ASSERT_TRUE(driver.Click("ok"));
    EXPECT_EQ(clicks, 1);
    // The pointer still rests on the button after the click, so it counts as over the UI, even
    // with the empty document sorted above.
    EXPECT_TRUE(driver.Runtime().IsPointerOverUi());

    // Where no element of any document is, the pointer is not over the UI: the world takes it.
    driver.ClickAt(600.0f, 460.0f);
    EXPECT_FALSE(driver.Runtime().IsPointerOverUi());
}

}  // namespace
}  // namespace Engine::Ui
