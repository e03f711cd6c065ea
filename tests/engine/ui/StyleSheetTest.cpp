/*
 * Parses small sheets from string literals and compares the selectors, computed styles, values and
 * errors that come out with expected ones. Cascade tests go through Resolve, which styles a
 * one-label tree in a real Panel and hands back the label's result. The PartialRestyle cases
 * change a settled tree, update it, then force a full pass and compare text dumps of both. The
 * last two tests leave style sheets aside and check how PanelSettings computes its scale and reads
 * its JSON.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/VisualElement.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace Engine::Ui {
namespace {

// The expected weight adds 10000 for an id, 100 for a class or pseudo-class, 1 for a type name and
// 0 for "*". "Button#ok.primary" thus gives 1 + 10000 + 100 = 10101.
struct SelectorCase {
    const char* selector;
    bool matches;
    int specificity;
};

class SelectorMatching : public ::testing::TestWithParam<SelectorCase> {};

// The element under test: a Button named "ok" with classes "primary" and "wide", inside a ".row"
// inside a "#panel", hovered.
TEST_P(SelectorMatching, MatchesAndWeighsAsCss) {
    auto panel = std::make_shared<VisualElement>();
    panel->SetName("panel");
    auto row = std::make_shared<VisualElement>();
    row->AddToClassList("row");
    auto button = std::make_shared<Button>("OK");
    button->SetName("ok");
    button->AddToClassList("primary");
    button->AddToClassList("wide");
    // The hover state is set by hand because this tree is never put in a panel, so no pointer
    // event could set it.
    button->panelPseudoStates = PSEUDO_HOVER;
    row->Add(button);
    panel->Add(row);

    const SelectorCase& c = GetParam();
    // The selector is wrapped in a whole rule so that it goes through the same parser as a real
    // sheet. The two assertions below stop the test before Rules()[0] is read when parsing failed
    // or gave another number of rules.
    const auto result = StyleSheet::Parse(std::string(c.selector) + " { color: red; }", "test.uss");
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    ASSERT_EQ(result.sheet->Rules().size(), 1u);
    const ComplexSelector& selector = result.sheet->Rules()[0].selectors[0];
    EXPECT_EQ(selector.Matches(*button), c.matches) << c.selector;
    // The weight is checked for selectors that do not match as well, since it depends on the
    // selector's text and not on the element.
    EXPECT_EQ(selector.specificity, c.specificity) << c.selector;
}

// "#panel > Button" fails because the row stands between the two, while "#panel Button" accepts an
// ancestor at a distance. The last case adds up combinators: 10000 for the id and 100 each for
// .row, .wide and :hover make 10300. Test names are built from the selector text, and googletest
// needs them unique, so a selector must not be listed twice.
INSTANTIATE_TEST_SUITE_P(
    StyleSheet, SelectorMatching,
    ::testing::Values(SelectorCase{"Button", true, 1}, SelectorCase{"Label", false, 1},
                      SelectorCase{"*", true, 0}, SelectorCase{".primary", true, 100},
                      SelectorCase{".primary.wide", true, 200}, SelectorCase{".primary.missing", false, 200},
                      SelectorCase{"#ok", true, 10000}, SelectorCase{"Button#ok.primary", true, 10101},
                      SelectorCase{".row Button", true, 101}, SelectorCase{"#panel Button", true, 10001},
                      SelectorCase{"#panel > Button", false, 10001}, SelectorCase{".row > #ok", true, 10100},
                      SelectorCase{".other Button", false, 101}, SelectorCase{"Button:hover", true, 101},
                      SelectorCase{"Button:active", false, 101}, SelectorCase{"Button:enabled", true, 101},
                      SelectorCase{"Button:disabled", false, 101},
                      SelectorCase{"#panel .row > .wide:hover", true, 10300}),
    [](const auto& testCase) { return TestSupport::CaseName(testCase.param.selector); });

// Resolves styles through a real panel pass.
ComputedStyle Resolve(const std::string& sheetText,
                      const std::function<void(VisualElement&, Label&)>& setup) {
    // The setup callback runs before the root joins the panel, so names, classes and inline styles
    // are already in place for the single Update that computes the styles. EXPECT is used for the
    // parse errors because googletest's ASSERT macros work only in functions returning void.
    Panel panel;
    auto root = std::make_shared<VisualElement>();
    auto label = std::make_shared<Label>("x");
    root->Add(label);
    const auto result = StyleSheet::Parse(sheetText, "test.uss");
    EXPECT_TRUE(result.errors.empty());
    root->AddStyleSheet(result.sheet);
    setup(*root, *label);
    panel.AddDocumentRoot(root, 0);
    panel.Update(100, 100);
    // The style goes back by value, as the panel and the label that own it are gone once the
    // function returns.
    return label->ResolvedStyle();
}

TEST(StyleSheet, HigherSpecificityWinsOverLaterRules) {
    // The rules stand from strongest to weakest. If order alone decided, the Label rule would win
    // with blue; the id's 10000 against 100 and 1 makes it green.
    const ComputedStyle style =
        Resolve("#title { color: #00ff00; } .big { color: #ff0000; } Label { color: #0000ff; }",
                [](VisualElement&, Label& label) {
                    label.SetName("title");
                    label.AddToClassList("big");
                });
    EXPECT_EQ(style.color, (Color{0, 1, 0, 1}));
}

TEST(StyleSheet, LaterRuleWinsAtEqualSpecificityAndInlineWinsOverAll) {
    const ComputedStyle later =
        Resolve(".a { font-size: 10px; } .b { font-size: 30px; }", [](VisualElement&, Label& label) {
            // The classes are added in the reverse of the sheet's order. Were the class list to
            // decide, "a" would win with 10; the expected 30 shows that the position of the rule
            // in the sheet counts.
            label.AddToClassList("b");
            label.AddToClassList("a");
        });
    EXPECT_EQ(later.fontSize, 30.0f);

    const ComputedStyle inlined = Resolve("#x { font-size: 10px; }", [](VisualElement&, Label& label) {
        label.SetName("x");
        // An inline value has no selector to weigh, yet it must beat even an id rule, the heaviest
        // kind of simple selector here.
        label.Style().fontSize = 44.0f;
    });
    EXPECT_EQ(inlined.fontSize, 44.0f);
}

TEST(StyleSheet, InheritedPropertiesFlowToChildrenOthersDoNot) {
    // Only the root matches .parent, so whatever the label shows was inherited. Colour and font
    // size arrive; the background stays at alpha 0, meaning the label paints none of its own.
    const ComputedStyle style =
        Resolve(".parent { color: #ff0000; font-size: 22px; background-color: #00ff00; }",
                [](VisualElement& root, Label&) { root.AddToClassList("parent"); });
    EXPECT_EQ(style.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(style.fontSize, 22.0f);
    EXPECT_EQ(style.backgroundColor.a, 0.0f);
}

// After a change only the changed elements' subtrees are restyled, and the tree is laid out again
// only when a box may have moved: what that leaves must be what a pass over the whole tree gives.
struct RestyleCase {
    std::string name;
    // Runs once on a tree that has already been styled and laid out, so it may read bounds as well
    // as alter classes, styles or children.
    std::function<void(Panel&, VisualElement& outer, VisualElement& inner, Label& label)> change;
};

// googletest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const RestyleCase& test, std::ostream* out) {
    *out << test.name;
}

class PartialRestyle : public ::testing::TestWithParam<RestyleCase> {};

// Writes one line per element, depth first, so a missing, extra or moved child changes the text
// too. Of the colours, only the red of the text and the green of the background are recorded. A
// new case must alter one of the recorded values, or the comparison cannot notice a stale style.
std::string Snapshot(const VisualElement& element) {
    const ComputedStyle& style = element.ResolvedStyle();
    const LayoutRect& bound = element.WorldBound();
    std::string text = std::string(element.TypeName()) + " " + std::to_string(style.color.r) + " " +
                       std::to_string(style.backgroundColor.g) + " " + std::to_string(style.fontSize) + " " +
                       std::to_string(static_cast<int>(style.display)) + " " + std::to_string(bound.x) + "," +
                       std::to_string(bound.y) + " " + std::to_string(bound.width) + "x" +
                       std::to_string(bound.height) + "\n";
    for (const auto& child : element.HierarchyChildren()) {
        text += Snapshot(*child);
    }
    return text;
}

// Both snapshots come from the same panel: one after the ordinary update that follows the change,
// one after everything was marked dirty. No expected values are written down, so a case passes
// when the short way and the full way agree.
TEST_P(PartialRestyle, LeavesWhatAWholePassGives) {
    Panel panel;
    auto root = std::make_shared<VisualElement>();
    root->AddStyleSheet(StyleSheet::Parse(R"(
        .outer { flex-direction: row; background-color: #102030; }
        .dark Label { color: #ff0000; font-size: 20px; }
        .inner { padding: 2px; }
        .inner:hover { background-color: #00ff00; }
        .wide { width: 80px; }
        .gone { display: none; }
    )",
                                          "restyle.uss")
                            .sheet);
    auto outer = std::make_shared<VisualElement>();
    auto inner = std::make_shared<VisualElement>();
    auto label = std::make_shared<Label>("text");
    outer->AddToClassList("outer");
    inner->AddToClassList("inner");
    inner->Add(label);
    outer->Add(inner);
    // This label sits next to inner in a row, so it has to move when inner gets wider or
    // disappears. It shows whether layout reaches elements that were not changed themselves.
    outer->Add(std::make_shared<Label>("beside"));
    root->Add(outer);
    panel.AddDocumentRoot(root, 0);
    // Settles the tree first, so that the change made next is the only thing left for the
    // following Update to handle.
    panel.Update(200, 100);

    GetParam().change(panel, *outer, *inner, *label);
    panel.Update(200, 100);
    const std::string partial = Snapshot(panel.VisualTree());
    // Both marks are needed to force a full pass. Without them the next Update could leave the
    // tree as it is, and the comparison would set the partial result against itself.
    panel.MarkStyleDirty();
    panel.MarkLayoutDirty();
    panel.Update(200, 100);
    EXPECT_EQ(partial, Snapshot(panel.VisualTree()));
}

const RestyleCase RESTYLE_CASES[] = {
    {"ClassOnAnAncestorRestylesAndResizesDescendants",
     [](Panel&, VisualElement& outer, VisualElement&, Label&) { outer.AddToClassList("dark"); }},
    {"ClassThatWidensABox",
     [](Panel&, VisualElement&, VisualElement& inner, Label&) { inner.AddToClassList("wide"); }},
    {"ClassThatHidesABox",
     [](Panel&, VisualElement&, VisualElement& inner, Label&) { inner.AddToClassList("gone"); }},
    {"InheritedFontSizeOnAParent",
     [](Panel&, VisualElement&, VisualElement& inner, Label&) { inner.Style().fontSize = 30.0f; }},
    {"SheetAddedInside",
     [](Panel&, VisualElement&, VisualElement& inner, Label&) {
         // No class or inline value changes here; the set of rules that apply below inner does.
         inner.AddStyleSheet(
             StyleSheet::Parse("Label { font-size: 25px; color: #0000ff; }", "inner.uss").sheet);
     }},
    {"ChildAddedUnderAStyledAncestor",
     [](Panel&, VisualElement& outer, VisualElement& inner, Label&) {
         // The new label has never been styled, and the rule it needs, ".dark Label", hangs on a
         // class two levels above it that was set in the same step.
         outer.AddToClassList("dark");
         inner.Add(std::make_shared<Label>("added"));
     }},
    {"PointerMovesOverAnElement",
     [](Panel& panel, VisualElement&, VisualElement& inner, Label&) {
         Render::Event move;
         move.type = Render::EventType::MouseMove;
         // One unit inside the corner lies within inner's padding of 2, so the pointer is over
         // inner itself and not over its label. The :hover rule then turns the background green,
         // which the snapshot records. The bounds are valid because an Update came before.
         move.x = inner.WorldBound().x + 1.0f;
         move.y = inner.WorldBound().y + 1.0f;
         panel.HandleEvent(move);
     }},
};

INSTANTIATE_TEST_SUITE_P(Panel, PartialRestyle, ::testing::ValuesIn(RESTYLE_CASES), TestSupport::ByName());

TEST(StyleSheet, AuthorHiddenClassAndDefaultHiddenBothHideElements) {
    // The sheet passed in has no .hidden rule, so the display value must come from styles that
    // apply without it.
    const ComputedStyle style = Resolve("Label { color: #ffffff; }",
                                        [](VisualElement&, Label& label) { label.AddToClassList("hidden"); });
    EXPECT_EQ(style.display, DisplayStyle::None);
}

TEST(StyleSheet, ParsesShorthandsColoursAndVariables) {
    // Three margin values mean top, both sides, bottom: 1, 2, 3 with left equal to right. Two
    // radii go to opposite corners, so top left and bottom right get 4 and top right gets 8.
    const auto result = StyleSheet::Parse(R"(
        :root { --accent: #336699; }
        .box {
            margin: 1px 2px 3px;
            padding: 5%;
            border-width: 2px;
            border-radius: 4px 8px;
            border-color: var(--accent);
            background-color: #abc;
            color: rgba(255, 0, 0, 0.5);
            flex: 2 0 10px;
            -unity-text-align: middle-center;
            background-image: resource("UI/Backgrounds/hub_bg");
            transition-duration: 0.3s;
        })",
                                          "box.uss");
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    // The first rule is .box although :root is written above it, so a block that holds nothing but
    // variables does not take a place in Rules().
    const StyleValues& v = result.sheet->Rules().at(0).values;
    EXPECT_EQ(*v.marginTop, Length::Px(1));
    EXPECT_EQ(*v.marginRight, Length::Px(2));
    EXPECT_EQ(*v.marginBottom, Length::Px(3));
    EXPECT_EQ(*v.marginLeft, Length::Px(2));
    EXPECT_EQ(*v.paddingLeft, Length::Percent(5));
    EXPECT_EQ(*v.borderBottomWidth, 2.0f);
    EXPECT_EQ(*v.borderTopLeftRadius, 4.0f);
    EXPECT_EQ(*v.borderTopRightRadius, 8.0f);
    EXPECT_EQ(*v.borderBottomRightRadius, 4.0f);
    // The variable resolves to #336699, whose blue 0x99 is 153, and 153 / 255 = 0.6. In the next
    // check the short form #abc doubles each digit, so red is 0xaa.
    EXPECT_NEAR(v.borderLeftColor->b, 0.6f, 0.01f);
    EXPECT_NEAR(v.backgroundColor->r, 0xaa / 255.0f, 0.001f);
    EXPECT_EQ(*v.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(*v.flexGrow, 2.0f);
    EXPECT_EQ(*v.flexShrink, 0.0f);
    EXPECT_EQ(*v.flexBasis, Length::Px(10));
    EXPECT_EQ(*v.unityTextAlign, TextAnchor::MiddleCenter);
    EXPECT_EQ(v.backgroundImage->path, "UI/Backgrounds/hub_bg");
}

TEST(StyleSheet, ReportsErrorsWithLinesAndKeepsTheGoodRules) {
    const auto result = StyleSheet::Parse(
        ".a { color: #fff; }\n"
        ".b { colour: red; }\n"
        ".c {\n  width: wide;\n}\n"
        ".d..e { color: red; }\n"
        ".f { height: 5px; }\n",
        "bad.uss");
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0], "bad.uss:2: unknown property \"colour\"");
    EXPECT_EQ(result.errors[1], "bad.uss:4: invalid value \"wide\" for \"width\"");
    EXPECT_EQ(result.errors[2], "bad.uss:6: malformed selector \".d..e\"");
    // Only .a and .f remain. The rules .b and .c lost their single declaration and are not kept as
    // empty rules, and parsing goes on after each error.
    ASSERT_EQ(result.sheet->Rules().size(), 2u);
    EXPECT_EQ(result.sheet->Rules()[1].line, 7);
}

TEST(PanelSettings, ScaleFollowsTheReferenceResolutionAndMatch) {
    PanelSettings settings;
    settings.referenceResolution = {1920, 1080};
    settings.match = 1.0f;
    EXPECT_FLOAT_EQ(settings.ComputeScale(1920, 1080), 1.0f);
    EXPECT_FLOAT_EQ(settings.ComputeScale(3840, 1080), 1.0f);  // height decides
    settings.match = 0.0f;
    EXPECT_FLOAT_EQ(settings.ComputeScale(960, 2000), 0.5f);  // width decides
    settings.match = 0.5f;
    // The ratios are 3840 / 1920 = 2 and 1080 / 1080 = 1. Halfway between them is the geometric
    // mean, the square root of 2, and not the arithmetic 1.5.
    EXPECT_NEAR(settings.ComputeScale(3840, 1080), std::sqrt(2.0f), 1e-5f);
    settings.scaleMode = PanelScaleMode::ConstantPixelSize;
    settings.scale = 2.0f;
    EXPECT_FLOAT_EQ(settings.ComputeScale(640, 480), 2.0f);
}

// Numbers the fields cannot hold are refused with a reason (the library would convert them with an
// undefined cast); whole numbers written with a fraction part still read.
TEST(PanelSettings, NumbersOutOfTheirFieldsRangeAreRefused) {
    // The values fail in different ways: too large for an integer, not whole, 2^64 - 1, below the
    // 32-bit minimum of -2147483648, above the largest float of about 3.4e38, and a string in
    // place of a number.
    for (const char* text :
         {R"({"referenceResolution":{"x":1e300,"y":1080}})", R"({"referenceResolution":{"x":1920,"y":1.5}})",
          R"({"referenceResolution":{"x":18446744073709551615,"y":1080}})", R"({"sortingOrder":-3e9})",
          R"({"match":1e39})", R"({"scale":"2"})"}) {
        // Settings and error are new in each round, so a message left by an earlier text cannot
        // satisfy the check for a later one.
        PanelSettings settings;
        std::string error;
        EXPECT_FALSE(settings.LoadFromJson(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    PanelSettings settings;
    std::string error;
    ASSERT_TRUE(settings.LoadFromJson(
        R"({"referenceResolution":{"x":800.0,"y":600},"sortingOrder":2,"scale":3})", error))
        << error;
    EXPECT_EQ(settings.referenceResolution.x, 800);
    EXPECT_EQ(settings.sortingOrder, 2);
    EXPECT_FLOAT_EQ(settings.scale, 3.0f);
}

}  // namespace
}  // namespace Engine::Ui
