/*
 * Checks that a panel redrawing only its changed areas ends up with the same pixels as one drawn
 * whole. Each case changes a Screen in three steps; after each step the partly drawn frame is
 * compared with that of a new Screen on which the same steps were replayed. LastRepaintShare tells
 * how much was redrawn, so the test also notices when a whole redraw hides behind equal pixels. A
 * last test covers DirtyRegion, the merging of changed rectangles, by itself.
 */
#include "engine/platform/Image.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/DirtyRegion.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/TextField.h"
#include "engine/ui/VisualElement.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Engine::Ui {
namespace {

// The layout is made to overlap: the badge covers an 8 x 8 corner of the picture, and the
// picture's 53 x 37 is no whole multiple of its 4 x 3 source, so a partial redraw has to sample at
// exactly the same fractions as a whole one.
const char* SHEET = R"(
.backdrop { flex-grow: 1; padding: 4px; background-color: #101418; }
.row { flex-direction: row; height: 24px; }
Label { color: #ffffff; font-size: 12px; }
TextField { width: 90px; font-size: 12px; }
.card { height: 14px; width: 60px; background-color: #3050a0; border-radius: 3px; }
.card.lit { background-color: #a05030; }
.list { height: 30px; }
.item { height: 12px; background-color: #283040; font-size: 10px; }
.item.odd { background-color: #384050; }
.picture { position: absolute; left: 100px; top: 60px; width: 53px; height: 37px; }
.badge { position: absolute; left: 96px; top: 56px; width: 12px; height: 12px; background-color: #20c060; }
.badge.lit { background-color: #c02060; }
.overlay { position: absolute; left: 20px; top: 50px; width: 70px; height: 30px;
           background-color: rgba(255, 255, 255, 0.3); }
)";

// A 4 × 3 picture of distinct colours: stretched, every sampling error shows.
std::shared_ptr<const Platform::Image> Checker() {
    auto image = std::make_shared<Platform::Image>();
    image->width = 4;
    image->height = 3;
    for (int i = 0; i < 12; ++i) {
        // Reaches 11 * 21 = 231 at most, so it fits a byte. Pixel 3, for example, is 63, 192, 200
        // and opaque.
        const auto shade = static_cast<unsigned char>(i * 21);
        image->rgba.insert(image->rgba.end(), {shade, static_cast<unsigned char>(255 - shade),
                                               static_cast<unsigned char>(i % 2 * 200), 255});
    }
    return image;
}

// A small screen with the usual parts: buttons, a field, a card, a scrolled list, a stretched picture
// under a badge and a translucent overlay over the card and the list.
struct Screen {
    // The order of the Add calls is the paint order: picture, badge, then overlay on top. It also
    // fixes the child indices, with the list at 3, which the reordering case relies on.
    Screen() {
        root->AddStyleSheet(StyleSheet::Parse(SHEET, "repaint.uss").sheet);
        backdrop->AddToClassList("backdrop");
        row->AddToClassList("row");
        play->SetName("play");
        row->Add(play);
        row->Add(quit);
        row->Add(status);
        backdrop->Add(row);
        backdrop->Add(field);
        card->AddToClassList("card");
        backdrop->Add(card);
        list->AddToClassList("list");
        // Six items of 12 pixels make 72 in a list 30 high, which leaves room to scroll.
        for (int i = 0; i < 6; ++i) {
            auto item = std::make_shared<Label>("item " + std::to_string(i));
            item->AddToClassList("item");
            item->EnableInClassList("odd", i % 2 == 1);
            list->Add(item);
        }
        backdrop->Add(list);
        picture->AddToClassList("picture");
        picture->Style().backgroundImage = Background::FromImage(Checker());
        backdrop->Add(picture);
        badge->AddToClassList("badge");
        backdrop->Add(badge);
        overlay->AddToClassList("overlay");
        backdrop->Add(overlay);
        root->Add(backdrop);
        panel.AddDocumentRoot(root, 0);
    }

    // Update has to come before Render so that the drawing uses current styles and layout. The red
    // world beneath would show wherever the opaque backdrop was left unpainted.
    Platform::Image Frame(Render::Window& window) {
        panel.Update(window.Width(), window.Height());
        window.BeginFrame({1.0f, 0.0f, 0.0f, 1.0f});
        panel.Render(window.GetRenderer());
        window.Present();
        return window.ReadPixels();
    }

    // Updates first so that the event meets the current layout, passing the panel's own size back
    // so that nothing is resized.
    void MovePointer(float x, float y) {
        panel.Update(static_cast<int>(panel.Size().x), static_cast<int>(panel.Size().y));
        Render::Event move;
        move.type = Render::EventType::MouseMove;
        move.x = x;
        move.y = y;
        panel.HandleEvent(move);
    }

    // The position is worked out before MovePointer updates the panel, so it comes from the layout
    // of the last update; an element needs a frame behind it before it can be aimed at.
    void Centre(const VisualElement& element) {
        const LayoutRect& bound = element.WorldBound();
        MovePointer(bound.x + bound.width / 2.0f, bound.y + bound.height / 2.0f);
    }

    Panel panel;
    std::shared_ptr<VisualElement> root = std::make_shared<VisualElement>();
    std::shared_ptr<VisualElement> backdrop = std::make_shared<VisualElement>();
    std::shared_ptr<VisualElement> row = std::make_shared<VisualElement>();
    std::shared_ptr<Button> play = std::make_shared<Button>("Play");
    std::shared_ptr<Button> quit = std::make_shared<Button>("Quit");
    std::shared_ptr<Label> status = std::make_shared<Label>("ready");
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    std::shared_ptr<VisualElement> card = std::make_shared<VisualElement>();
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>();
    std::shared_ptr<VisualElement> picture = std::make_shared<VisualElement>();
    std::shared_ptr<VisualElement> badge = std::make_shared<VisualElement>();
    std::shared_ptr<VisualElement> overlay = std::make_shared<VisualElement>();
};

Render::WindowDef Headless() {
    Render::WindowDef def;
    def.width = 160;
    def.height = 120;
    def.headless = true;
    return def;
}

std::size_t PixelsThatDiffer(const Platform::Image& a, const Platform::Image& b) {
    if (a.width != b.width || a.height != b.height) {
        // Pictures of different size give the largest possible count, which no caller can mistake
        // for a match.
        return static_cast<std::size_t>(-1);
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        // The whole condition adds 0 or 1, so a pixel counts once however many of its channels
        // differ.
        differ += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
                  a.rgba[i + 2] != b.rgba[i + 2] || a.rgba[i + 3] != b.rgba[i + 3];
    }
    return differ;
}

// A change made in steps; each step is drawn in part over the last frame and compared with a fresh
// panel that went through the same steps and draws its first frame whole.
struct RepaintCase {
    std::string name;
    // Has to depend on nothing but the screen and the step, since each step is replayed on fresh
    // screens.
    std::function<void(Screen&, int step)> change;
    bool partial = true;  // whether each step may be drawn in part
};

// Found by GoogleTest through the argument's namespace, so failures show the case's name instead
// of raw bytes.
void PrintTo(const RepaintCase& test, std::ostream* out) {
    *out << test.name;
}

class PartialRepaint : public ::testing::TestWithParam<RepaintCase> {};

TEST_P(PartialRepaint, DrawsTheSamePixelsAsAWholeDrawing) {
    const RepaintCase& test = GetParam();
    Render::Window window(Headless());
    Screen screen;
    (void)screen.Frame(window);
    (void)screen.Frame(window);  // from here on the panel keeps its picture
    for (int step = 0; step < 3; ++step) {
        test.change(screen, step);
        const Platform::Image partial = screen.Frame(window);
        const float share = screen.panel.LastRepaintShare();
        // Equal pixels alone would not show that the redraw was partial; the share has to be above
        // nothing and below the limit.
        if (test.partial) {
            EXPECT_GT(share, 0.0f) << "step " << step;
            EXPECT_LT(share, Panel::MAX_PARTIAL_SHARE) << "step " << step;
        }

        // One frame gives the new screen a layout for the steps to work on. It gets no second
        // frame, after which it would keep its picture and stop drawing whole.
        Screen fresh;
        (void)fresh.Frame(window);
        // Replays from step 0 because changes build on each other, such as text typed into a
        // field.
        for (int s = 0; s <= step; ++s) {
            test.change(fresh, s);
        }
        const Platform::Image whole = fresh.Frame(window);
        // Makes sure the reference really was drawn whole; otherwise two partial drawings could
        // agree on the same mistake.
        ASSERT_EQ(fresh.panel.LastRepaintShare(), 1.0f);
        EXPECT_EQ(PixelsThatDiffer(partial, whole), 0u) << "step " << step;

        // With nothing changed, the frame has to repeat exactly and redraw nothing.
        EXPECT_EQ(screen.Frame(window).rgba, partial.rgba) << "step " << step << ", unchanged frame";
        EXPECT_EQ(screen.panel.LastRepaintShare(), 0.0f);
    }
}

const RepaintCase CASES[] = {
    {"HoverAButtonThenTheNextThenNone",
     [](Screen& screen, int step) {
         // A y of 2 falls in the backdrop's 4 pixel padding above the row, so neither button is
         // under the pointer.
         if (step == 2) {
             screen.MovePointer(150.0f, 2.0f);
         } else {
             screen.Centre(step == 0 ? *screen.play : *screen.quit);
         }
     }},
    {"TypeIntoAFocusedField",
     [](Screen& screen, int step) {
         // Focus is needed once, before the first text event; replays start at step 0 and
         // therefore get it too.
         if (step == 0) {
             screen.field->Focus();
         }
         Render::Event text;
         text.type = Render::EventType::TextInput;
         text.text = step == 1 ? "Юра" : "ab";
         screen.panel.HandleEvent(text);
     }},
    {"MoveAnElementAndHideIt",
     [](Screen& screen, int step) {
         if (step < 2) {
             // The second margin ends in a half, so the card's edges fall between pixels.
             screen.card->Style().marginLeft = Length::Px(step == 0 ? 17.0f : 31.5f);
         } else {
             screen.card->AddToClassList("hidden");
         }
     }},
    {"ChangeUnderATranslucentOverlay",
     [](Screen& screen, int step) {
         // The card and the status label change in the same step, which gives two separate areas
         // to redraw.
         screen.card->EnableInClassList("lit", step != 1);
         screen.status->SetText("step " + std::to_string(step));
     }},
    {"ScrollAList",
     [](Screen& screen, int step) {
         // Offsets are 5, 18 and 31, none a multiple of the 12 pixel item height, so items are cut
         // at the list's edges.
         screen.list->SetScrollOffset({0.0f, 5.0f + 13.0f * static_cast<float>(step)});
     }},
    {"ChangeOverPartOfAStretchedPicture",
     [](Screen& screen, int step) { screen.badge->EnableInClassList("lit", step != 1); }},
    {"RemoveAndAddElements",
     [](Screen& screen, int step) {
         if (step == 0) {
             screen.badge->RemoveFromHierarchy();
         } else {
             screen.row->Add(std::make_shared<Label>("new " + std::to_string(step)));
         }
     }},
    {"SwapTheOrderOfOverlappingElements",
     [](Screen& screen, int step) {
         // The badge goes above the overlay, below it, above it again.
         screen.badge->Style().left = Length::Px(24.0f);
         // Removed first so that ChildCount no longer includes the badge and is the index of the
         // end, above the overlay. Index 3 is before the list, and so below the overlay. This case
         // does not require a partial redraw.
         screen.badge->RemoveFromHierarchy();
         screen.backdrop->Insert(step % 2 == 0 ? screen.backdrop->ChildCount() : 3, screen.badge);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Panel, PartialRepaint, ::testing::ValuesIn(CASES), TestSupport::ByName());

// Rectangles that overlap become one; a rectangle that cuts into a whole grows to hold it, and what it
// then overlaps joins it.
TEST(DirtyRegion, MergesOverlapsAndGrowsToHoldWholes) {
    DirtyRegion region;
    region.Add({0, 0, 10, 10});
    region.Add({5, 5, 10, 10});
    region.Add({40, 0, 5, 5});
    // Has no width, so it covers nothing and must not be kept; two rectangles remain.
    region.Add({60, 60, 0, 5});
    ASSERT_EQ(region.Rects().size(), 2u);
    EXPECT_EQ(region.Rects()[0], (Render::PixelRect{0, 0, 15, 15}));

    // The first whole cuts into the 15 x 15 rectangle and stretches it to x 42 and y 16. The
    // second touches nothing and is not added.
    region.HoldWhole({{12, 12, 30, 4}, {100, 100, 5, 5}});
    ASSERT_EQ(region.Rects().size(), 1u);  // grown to x 42, which reaches the rectangle at 40
    EXPECT_EQ(region.Rects()[0], (Render::PixelRect{0, 0, 45, 16}));
    EXPECT_EQ(region.Area(), 45.0f * 16.0f);

    DirtyRegion many;
    // The <= adds one rectangle more than the limit. None of them overlap, so it is the limit
    // alone that folds them into a single bounding box.
    for (int i = 0; i <= static_cast<int>(DirtyRegion::MAX_RECTS); ++i) {
        many.Add({static_cast<float>(i * 10), 0, 2, 2});
    }
    ASSERT_EQ(many.Rects().size(), 1u);
    EXPECT_EQ(many.Rects()[0], (Render::PixelRect{0, 0, DirtyRegion::MAX_RECTS * 10.0f + 2.0f, 2}));
}

}  // namespace
}  // namespace Engine::Ui
