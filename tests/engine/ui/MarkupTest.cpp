/*
 * Loads interface markup, panel settings and pictures from test fixtures and checks both the
 * results and what reaches the console. Broken markup has to give null and a message with its
 * place in the file, while a resource that does not exist gives null silently. The tests call
 * UseFixtures before loading by resource name, and those that examine messages open a
 * ConsoleCapture before the load.
 */
#include "engine/core/Console.h"
#include "engine/platform/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualTreeAsset.h"
#include "tests/engine/ui/UiFixtures.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace Engine::Ui {
namespace {

TEST(Markup, BuildsTypedNamedClassedElements) {
    Testing::UseFixtures();
    const auto asset = UiResources::LoadVisualTreeAsset("UI/Overlay");
    ASSERT_TRUE(asset);
    const auto root = asset->CloneTree();
    EXPECT_EQ(root->TypeName(), "TemplateContainer");
    EXPECT_EQ(root->StyleSheets().size(), 1u);
    const auto title = root->Q<Label>("title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text(), "Профиль 💡");
    EXPECT_TRUE(title->ClassListContains("title"));
    EXPECT_TRUE(root->Q<TextField>("password")->IsPasswordField());
    EXPECT_EQ(root->Q<TextField>("email")->Placeholder(), "E-mail");
    // Q gives null unless both name and type match, so these chained calls rely on the elements
    // being in the fixture.
    EXPECT_FALSE(root->Q<Button>("disabled-button")->EnabledSelf());
    // Lookups check the kind: a label is not a button.
    EXPECT_FALSE(root->Q<Button>("title"));
    EXPECT_EQ(root->Query<Button>().size(), 3u);
    // Each clone is a fresh tree.
    EXPECT_NE(asset->CloneTree()->Q("title"), title);
}

// A resource to load and the text its console message has to contain.
struct BrokenMarkup {
    const char* resource;
    const char* message;
};

class MarkupErrors : public ::testing::TestWithParam<BrokenMarkup> {};

TEST_P(MarkupErrors, AreReportedWithFileAndLine) {
    Testing::UseFixtures();
    ConsoleCapture capture;
    // The load must fail as well as report; a message beside a usable asset would not pass.
    EXPECT_FALSE(UiResources::LoadVisualTreeAsset(GetParam().resource));
    EXPECT_TRUE(capture.Contains(GetParam().message))
        << (capture.Texts().empty() ? "" : capture.Texts().front());
}

// A syntax error is reported with line and column, errors in the meaning of well-formed markup
// with the line alone.
INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupErrors,
    ::testing::Values(BrokenMarkup{"UI/Broken", "UI/Broken.uxml:4:3: Start-end tags mismatch"},
                      BrokenMarkup{"UI/UnknownElement", "UI/UnknownElement.uxml:3: unknown element <Slider>"},
                      BrokenMarkup{"UI/MissingSheet",
                                   "UI/MissingSheet.uxml:2: style sheet \"Styles/Missing.uss\" not found"}),
    [](const auto& testCase) { return TestSupport::CaseName(testCase.param.resource); });

// Silence lets callers probe for optional resources; compare UI/MissingSheet above, where an
// existing file refers to something absent and that is reported.
TEST(Markup, MissingResourceIsNullWithoutAMessage) {
    Testing::UseFixtures();
    ConsoleCapture capture;
    EXPECT_FALSE(UiResources::LoadVisualTreeAsset("UI/NoSuchScreen"));
    EXPECT_FALSE(UiResources::LoadPanelSettings("UI/NoSuchSettings"));
    EXPECT_FALSE(UiResources::LoadImage("UI/Backgrounds/none_bg"));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(Markup, RootMustBeUxml) {
    std::string error;
    // Parse hands its message back through the error argument, so no console capture is needed
    // here.
    EXPECT_FALSE(VisualTreeAsset::Parse("<Panel/>", "X.uxml", error));
    EXPECT_EQ(error, "X.uxml:1: the root element is <Panel>, not <UXML>");
}

TEST(UiResources, PanelSettingsAreSharedAndPicturesAreFound) {
    Testing::UseFixtures();
    const auto first = UiResources::LoadPanelSettings("UI/PanelSettings");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->referenceResolution, (Vector2Int{1920, 1080}));
    EXPECT_EQ(first->match, 1.0f);
    // A change made through one pointer shows in the next load, so both loads give the same object
    // and callers must not treat it as a private copy.
    first->match = 0.0f;
    EXPECT_EQ(UiResources::LoadPanelSettings("UI/PanelSettings")->match, 0.0f);
    const auto picture = UiResources::LoadImage("UI/Backgrounds/test_bg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 4);
}

}  // namespace
}  // namespace Engine::Ui
