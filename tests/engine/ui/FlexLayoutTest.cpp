/*
 * Checks flex layout by parsing a small style sheet, building a container of boxes and comparing
 * the computed rectangles with values worked out by hand. Each test calls Build once, which lays
 * everything out, and then reads boxes by index through At. Sizes are chosen so that the shares
 * come out exact.
 */
#include "engine/ui/FlexLayout.h"

#include "engine/ui/Panel.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/VisualElement.h"

#include <gtest/gtest.h>

namespace Engine::Ui {
namespace {

// A panel with a container and children styled by one sheet, laid out at 400 x 300.
class FlexLayoutFixture : public ::testing::Test {
protected:
    std::shared_ptr<VisualElement> container = std::make_shared<VisualElement>();
    std::vector<std::shared_ptr<VisualElement>> boxes;
    Panel panel;
    std::shared_ptr<VisualElement> root = std::make_shared<VisualElement>();

    // Box i gets the class "box" and the name "b" + i, so a sheet can style all boxes or single
    // out one with #b1. The closing Update computes styles and layout; before it the rectangles
    // mean nothing. A failed ASSERT leaves Build only, not the calling test.
    void Build(const std::string& sheet, int count) {
        const auto result = StyleSheet::Parse(sheet, "layout.uss");
        ASSERT_TRUE(result.errors.empty()) << result.errors.front();
        root->AddStyleSheet(result.sheet);
        container->AddToClassList("container");
        root->Add(container);
        for (int i = 0; i < count; ++i) {
            auto box = std::make_shared<VisualElement>();
            box->AddToClassList("box");
            box->SetName("b" + std::to_string(i));
            container->Add(box);
            boxes.push_back(box);
        }
        panel.AddDocumentRoot(root, 0);
        panel.Update(400, 300);
    }
    // The rectangle is relative to the container, not the screen.
    const LayoutRect& At(int i) { return boxes[static_cast<std::size_t>(i)]->Layout(); }
};

TEST_F(FlexLayoutFixture, RowGrowSharesFreeSpaceByWeight) {
    Build(
        ".container { flex-direction: row; width: 400px; height: 100px; }"
        ".box { width: 50px; } #b1 { flex-grow: 1; } #b2 { flex-grow: 3; }",
        3);
    // The boxes take 150 of 400, leaving 250 for 1 + 3 = 4 shares of 62.5: b1 grows by 62.5 and b2
    // by 187.5.
    EXPECT_EQ(At(0), (LayoutRect{0, 0, 50, 100}));  // stretched across
    EXPECT_EQ(At(1), (LayoutRect{50, 0, 50 + 62.5f, 100}));
    EXPECT_EQ(At(2).x, 50 + 112.5f);
    EXPECT_FLOAT_EQ(At(2).width, 50 + 187.5f);
}

TEST_F(FlexLayoutFixture, ShrinkTakesOverflowInProportionToSize) {
    Build(
        ".container { flex-direction: row; width: 300px; height: 10px; }"
        "#b0 { width: 200px; } #b1 { width: 200px; flex-shrink: 0; }",
        2);
    // The boxes exceed the row by 100. b1 refuses to shrink, so b0 gives up all of it.
    EXPECT_FLOAT_EQ(At(1).width, 200.0f);
    EXPECT_FLOAT_EQ(At(0).width, 100.0f);
}

TEST_F(FlexLayoutFixture, JustifyAndAlignPlaceBoxes) {
    Build(
        ".container { flex-direction: row; width: 300px; height: 100px; justify-content: space-between; "
        "align-items: center; }"
        ".box { width: 50px; height: 20px; } #b2 { align-self: flex-end; }",
        3);
    // The free 300 - 150 = 150 splits into two gaps of 75, putting b1 at 50 + 75 = 125. Centring
    // gives y (100 - 20) / 2 = 40, and b2 overrides that with 100 - 20 = 80.
    EXPECT_EQ(At(0), (LayoutRect{0, 40, 50, 20}));
    EXPECT_EQ(At(1), (LayoutRect{125, 40, 50, 20}));
    EXPECT_EQ(At(2), (LayoutRect{250, 80, 50, 20}));
}

TEST_F(FlexLayoutFixture, ColumnWithPaddingMarginsAndPercentages) {
    Build(
        ".container { width: 200px; padding: 10px; border-width: 2px; }"
        ".box { height: 30px; margin-bottom: 5px; } #b1 { width: 50%; margin-left: 4px; }",
        2);
    // Border and padding count within the width: content starts at 2 + 10 = 12 and is 200 - 24 =
    // 176 wide. b1 starts at 12 + 30 + 5 = 47, and its 50% is taken of the 176.
    EXPECT_EQ(At(0), (LayoutRect{12, 12, 176, 30}));
    EXPECT_EQ(At(1), (LayoutRect{16, 47, 88, 30}));
    // The container's own height comes from its content: 2 * (30 + 5) + paddings and borders.
    EXPECT_FLOAT_EQ(container->Layout().height, 70 + 24);
}

TEST_F(FlexLayoutFixture, WrapStartsNewLinesAndDisplayNoneTakesNoSpace) {
    Build(
        ".container { flex-direction: row; flex-wrap: wrap; width: 100px; align-items: flex-start; }"
        ".box { width: 40px; height: 10px; } #b1 { display: none; }",
        5);
    // Two boxes of 40 fit into 100 and a third does not. b1 is hidden, so b2 moves up into its
    // place.
    EXPECT_EQ(At(0), (LayoutRect{0, 0, 40, 10}));
    EXPECT_EQ(At(2), (LayoutRect{40, 0, 40, 10}));
    EXPECT_EQ(At(3), (LayoutRect{0, 10, 40, 10}));
    EXPECT_EQ(At(4), (LayoutRect{40, 10, 40, 10}));
    EXPECT_FALSE(boxes[1]->IsDisplayed());
}

TEST_F(FlexLayoutFixture, AbsoluteBoxesUseOffsetsAndStayOutOfTheFlow) {
    Build(
        ".container { width: 200px; height: 100px; }"
        "#b0 { position: absolute; right: 10px; bottom: 5px; width: 30px; height: 20px; }"
        "#b1 { position: absolute; left: 0; top: 0; right: 0; bottom: 0; }"
        "#b2 { height: 10px; }",
        3);
    // Offsets count from the far edges: x is 200 - 10 - 30 = 160 and y is 100 - 5 - 20 = 75. b1
    // has no size and is stretched between its four offsets, while b2 starts at 0 as if alone.
    EXPECT_EQ(At(0), (LayoutRect{160, 75, 30, 20}));
    EXPECT_EQ(At(1), (LayoutRect{0, 0, 200, 100}));
    EXPECT_EQ(At(2), (LayoutRect{0, 0, 200, 10}));
    // World bounds add up the parents.
    EXPECT_EQ(boxes[0]->WorldBound().x, container->WorldBound().x + 160);
}

TEST_F(FlexLayoutFixture, MinAndMaxSizesClampFlexing) {
    Build(
        ".container { flex-direction: row; width: 400px; height: 10px; }"
        ".box { flex-grow: 1; } #b0 { max-width: 50px; } #b1 { min-width: 300px; }",
        2);
    EXPECT_FLOAT_EQ(At(0).width, 50.0f);
    EXPECT_FLOAT_EQ(At(1).width, 350.0f);  // from its 300 minimum, half of the 100 left
}

}  // namespace
}  // namespace Engine::Ui
