/*
 * Builds canvas objects in code and connects each widget to the label it writes. The helpers
 * create child elements and hand back the part the caller still has to connect, such as a value
 * label or a button. AddTo binds the sample string, creates the sample objects and then adds the
 * panel's lines, whose order on screen follows the order of the calls because a layout group
 * places them. Widgets that write at wake get their label straight after being added, and that has
 * to happen before their Awake runs. Button handlers reach the samples through Refs.
 */
#include "game/screens/DisplayData/DeveloperWidgets.h"

#include "engine/async/Task.h"
#include "engine/canvas/Placement.h"
#include "engine/canvasui/Button.h"
#include "engine/canvasui/Canvas.h"
#include "engine/canvasui/Image.h"
#include "engine/canvasui/InputField.h"
#include "engine/canvasui/LayoutGroup.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/canvasui/Text.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "game/screens/DisplayData/ConfigDisplayManager.h"
#include "game/screens/DisplayData/DisplayBackendUrl.h"
#include "game/screens/DisplayData/DisplayConfigData.h"
#include "game/screens/DisplayData/DisplayUser.h"
#include "game/screens/DisplayData/DisplayVersion.h"
#include "game/screens/DisplayData/VersionOverlay.h"
#include "game/screens/Examples/Apples.h"
#include "game/screens/Examples/GreetInstaller.h"
#include "game/screens/Examples/Greeter.h"
#include "game/screens/Examples/InteractableExample.h"
#include "game/screens/Examples/PlayerProgressExample.h"
#include "game/screens/Examples/TestStartupScene.h"

#include <functional>

namespace Ui::DisplayData {
namespace {

using Engine::Canvas::Placement;
using Engine::Canvas::TextAnchor;
using Engine::CanvasUi::RectTransform;
using Engine::CanvasUi::Text;
using Engine::Scene::GameObject;

// The one translucent colour of the set: at alpha 0.82 the scene still shows faintly through the
// panel.
constexpr Engine::Color PANEL{0.05f, 0.06f, 0.08f, 0.82f};
constexpr Engine::Color FIELD{0.16f, 0.18f, 0.22f, 1.0f};
constexpr Engine::Color BUTTON{0.22f, 0.36f, 0.58f, 1.0f};
constexpr Engine::Color CAPTION{0.62f, 0.66f, 0.72f, 1.0f};
constexpr Engine::Color VALUE{0.95f, 0.96f, 0.98f, 1.0f};
constexpr float FONT = 15.0f;
// Other heights derive from this one: ROW + 6 makes a button line of 28, ROW - 4 a configuration
// row of 18 and 5 * ROW a list of 110. Changing it also changes how much of the fixed panel height
// is used.
constexpr float ROW = 22.0f;
constexpr float CAPTION_WIDTH = 150.0f;
// Over the scene's own canvases, under the menu button's.
constexpr int DEVELOPER_SORTING_ORDER = 50;

// Placement braces read as lower anchor, upper anchor, pivot, position and size. Where the two
// anchors differ on an axis, the size is added to the stretched length, so a negative one shrinks
// the element.
Text& Label(GameObject& parent, const char* name, const Placement& placement, Engine::Color colour,
            TextAnchor alignment = TextAnchor::MiddleLeft) {
    auto& text = RectTransform::CreateElement(parent, name, placement).AddComponent<Text>();
    text.SetFontSize(FONT);
    text.SetAlignment(alignment);
    text.SetColor(colour);
    return text;
}

// A line of the panel (inside its layout group): a caption and the label a widget writes.
Text& Row(GameObject& list, const char* caption) {
    GameObject& row = RectTransform::CreateElement(list, caption, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, ROW}});
    Label(row, "Caption", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {CAPTION_WIDTH, 0}}, CAPTION).SetText(caption);
    // Starts where the caption ends and gives up the same width, so it ends at the row's right
    // edge: in a row 520 wide the value covers 150 to 520, which is 370.
    return Label(row, "Value", {{0, 0}, {1, 1}, {0, 0.5f}, {CAPTION_WIDTH, 0}, {-CAPTION_WIDTH, 0}}, VALUE);
}

// The caption doubles as the object's name. The returned button has no handler yet; the caller
// attaches one to onClick or passes the button on.
Engine::CanvasUi::Button& MakeButton(GameObject& parent, const char* caption, const Placement& placement) {
    GameObject& object = RectTransform::CreateElement(parent, caption, placement);
    object.AddComponent<Engine::CanvasUi::Image>().SetColor(BUTTON);
    auto& button = object.AddComponent<Engine::CanvasUi::Button>();
    Label(object, "Label", Placement::Stretch(), VALUE, TextAnchor::MiddleCenter).SetText(caption);
    return button;
}

// A line of buttons, each a fixed width from the left.
GameObject& ButtonLine(GameObject& list, const char* name) {
    return RectTransform::CreateElement(list, name, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, ROW + 6.0f}});
}

// One row of the configuration list: a single label, which the list fills with the whole entry.
void ConfigRow(GameObject& root) {
    root.SetName("ConfigRow");
    root.AddComponent<Engine::CanvasUi::RectTransform>().SetSizeDelta({0.0f, ROW - 4.0f});
    Label(root, "Text", Placement::Stretch(), VALUE).SetFontSize(FONT - 2.0f);
}

}  // namespace

void DeveloperWidgets::AddVersionOverlay(Engine::Scene::Scene& scene) {
    GameObject& root = scene.CreateGameObject("VersionOverlayCanvas");
    root.AddComponent<Engine::CanvasUi::Canvas>().SetSortingOrder(DEVELOPER_SORTING_ORDER);
    // Vertical anchors count from the top, so {0, 1} is the lower left corner and the offset of -8
    // lifts the label above the bottom edge.
    Text& text = Label(root, "VersionText", Placement::At({0.0f, 1.0f}, {360.0f, ROW}, {12.0f, -8.0f}), VALUE,
                       TextAnchor::LowerLeft);
    // The component sits on the label's object, not on the canvas, which is why
    // VersionOverlay::Awake climbs to the root to remove a surplus canvas.
    text.gameObject().AddComponent<VersionOverlay>().SetVersionText(&text);
}

void DeveloperWidgets::AddTo(Engine::Scene::Scene& scene, float panelLeft) {
    // Bound before the Greeter is added, so the string is already in the container whenever the
    // greeter is injected.
    Examples::GreetInstaller().InstallBindings(scene.Container());
    GameObject& samples = scene.CreateGameObject("DeveloperSamples");
    samples.AddComponent<Examples::Greeter>();
    samples.AddComponent<Examples::Apples>();
    auto& progress = samples.AddComponent<Examples::PlayerProgressExample>();
    GameObject& garden = scene.CreateGameObject("ExampleGarden");
    garden.transform().SetPosition({2.0f, 0.0f, 0.0f});
    auto& bed = garden.AddComponent<Examples::InteractableExample>();

    AddVersionOverlay(scene);

    GameObject& root = scene.CreateGameObject("DeveloperCanvas");
    root.AddComponent<Engine::CanvasUi::Canvas>().SetSortingOrder(DEVELOPER_SORTING_ORDER);
    // The height is fixed and has to hold every line. The lines take 26 + 6 * 22 + 110 + 28 + 22 +
    // 28 + 28 = 374, the 11 gaps of 2 add 22 and the padding 20, which makes 416 of 440. One more
    // plain row with its gap needs 24 and fills the panel exactly.
    GameObject& panel = RectTransform::CreateElement(
        root, "DeveloperPanel", Placement::At({0.0f, 0.0f}, {540.0f, 440.0f}, {panelLeft, PANEL_MARGIN}));
    panel.AddComponent<Engine::CanvasUi::Image>().SetColor(PANEL);
    auto& list = panel.AddComponent<Engine::CanvasUi::LayoutGroup>();
    list.SetPadding(10.0f);
    list.SetSpacing(2.0f);

    Label(panel, "Title", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, ROW + 4.0f}}, VALUE)
        .SetText("Developer widgets");
    panel.AddComponent<DisplayVersion>().SetText(&Row(panel, "Version"));
    panel.AddComponent<DisplayBackendUrl>().SetText(&Row(panel, "Backend"));
    panel.AddComponent<DisplayUser>().SetText(&Row(panel, "User"));

    DisplayConfigData::Fields fields;
    fields.someBoolValueText = &Row(panel, "someBoolValue");
    fields.someIntValueText = &Row(panel, "someIntValue");
    fields.someStringValueText = &Row(panel, "someStringValue");
    GameObject& rows =
        RectTransform::CreateElement(panel, "ConfigList", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 5.0f * ROW}});
    rows.AddComponent<Engine::CanvasUi::LayoutGroup>().SetPadding(0.0f);
    fields.listContainer = &rows.transform();
    // The template is a function that builds the row. It adds no ConfigItemDisplay, so
    // DisplayConfigData::ShowRows takes its fallback and writes the entry on the row's label.
    fields.listItemPrefab = ConfigRow;
    auto& configData = panel.AddComponent<DisplayConfigData>();
    configData.SetFields(std::move(fields));
    panel.AddComponent<ConfigDisplayManager>().SetDisplayConfigData(&configData);

    // The echo form: a field, its button and the label the button writes.
    GameObject& form = ButtonLine(panel, "EchoForm");
    // Stretched across the line less 110, which leaves room for the button of 100 at the right
    // edge and a gap of 10.
    GameObject& input =
        RectTransform::CreateElement(form, "InputField", {{0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {-110.0f, 0}});
    input.AddComponent<Engine::CanvasUi::Image>().SetColor(FIELD);
    auto& field = input.AddComponent<Engine::CanvasUi::InputField>();
    // With the pivot in the centre, the 12 taken off the width become a margin of 6 on each side.
    // Text and placeholder share it so that both start at the same place.
    const Placement inset{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-12.0f, 0}};
    field.SetTextComponent(&Label(input, "Text", inset, VALUE));
    Text& placeholder = Label(input, "Placeholder", inset, CAPTION);
    placeholder.SetText("Текст...");
    field.SetPlaceholder(&placeholder);
    auto& submit = MakeButton(form, "Отправить", {{1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {100.0f, 0}});
    auto& echo = Row(panel, "Echo");
    panel.AddComponent<Tests::TestStartupScene>().SetFields(&field, &submit, &echo);

    // The progress sample's edits and save, then the interaction sample's actions on the garden bed.
    GameObject& progressLine = ButtonLine(panel, "ProgressButtons");
    // Buttons are 104 wide and placed every 110, which leaves gaps of 6. The fourth starts at 330
    // and ends at 434, inside the 520 left between the paddings.
    const auto at = [](float left) { return Placement{{0, 0}, {0, 1}, {0, 0.5f}, {left, 0}, {104.0f, 0}}; };
    // The handlers copy this Ref and test it on each click, so a click does nothing once the
    // sample is gone. The sample lives on another object than the buttons, so neither keeps the
    // other alive.
    const Engine::Scene::Ref<Examples::PlayerProgressExample> sample = &progress;
    MakeButton(progressLine, "+50 XP", at(0)).onClick += [sample] {
        if (sample) {
            sample->AddTestExperience();
        }
    };
    MakeButton(progressLine, "+25 coins", at(110)).onClick += [sample] {
        if (sample) {
            sample->AddTestCoins();
        }
    };
    MakeButton(progressLine, "+test_item", at(220)).onClick += [sample] {
        if (sample) {
            sample->AddTestItem();
        }
    };
    MakeButton(progressLine, "Save", at(330)).onClick += [sample] {
        if (sample) {
            // A click handler cannot await, so the save's task is handed to Forget together with a
            // description of the work.
            Engine::Async::Forget(sample->SaveProgress(), "saving the progress sample");
        }
    };
    GameObject& gardenLine = ButtonLine(panel, "GardenButtons");
    const Engine::Scene::Ref<Examples::InteractableExample> target = &bed;
    float left = 0.0f;
    // The actions are string literals, so the captured pointer stays valid for as long as the
    // handler does. Interact is called without asking CanInteract first, so a refused action still
    // logs its reason.
    for (const char* action : {"dig", "plant", "harvest", "talk"}) {
        MakeButton(gardenLine, action, at(left)).onClick += [target, action] {
            if (target) {
                target->Interact(action);
            }
        };
        left += 110.0f;
    }
}

}  // namespace Ui::DisplayData
