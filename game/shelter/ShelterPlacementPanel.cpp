/*
 * Builds the placement panel in code and hands its parts to the controller. Small helpers make an
 * element with a placement, a text or a captioned button; Build stacks them on a canvas of its own
 * and then stores the references in the controller. Nothing here reacts to clicks: the controller
 * binds the buttons in its Start, so Build has to run before that.
 */
#include "game/shelter/ShelterPlacementPanel.h"

#include "engine/canvas/Placement.h"
#include "engine/canvas/TextBlock.h"
#include "engine/canvasui/Button.h"
#include "engine/canvasui/Canvas.h"
#include "engine/canvasui/Image.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/canvasui/Text.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/shelter/ShelterPlacementUIController.h"

#include <string>

namespace Shelter {

namespace {

using Engine::Canvas::Placement;
using Engine::Canvas::TextAnchor;
using Engine::Scene::GameObject;

// Canvas units are output pixels.
constexpr Engine::Vector2 PANEL_SIZE{380.0f, 640.0f};
// The panel's width less a margin of 16 on both sides: 380 - 32 = 348.
constexpr float INNER_WIDTH = 348.0f;
const Engine::Color PANEL_COLOR{0.06f, 0.08f, 0.12f, 0.88f};
const Engine::Color ITEM_COLOR{1.0f, 1.0f, 1.0f, 0.10f};
const Engine::Color ACTION_COLOR{1.0f, 1.0f, 1.0f, 0.16f};
const Engine::Color CANCEL_COLOR{0.81f, 0.2f, 0.16f, 0.6f};
const Engine::Color TEXT_COLOR{0.91f, 0.89f, 0.83f, 1.0f};
const Engine::Color MODE_COLOR{0.85f, 0.65f, 0.13f, 1.0f};

// The placement is relative to the parent's rectangle, so moving the panel moves everything inside
// it.
GameObject& Element(GameObject& parent, const char* name, const Placement& placement) {
    GameObject& object = GameObject::Create(name, &parent.transform());
    object.AddComponent<Engine::CanvasUi::RectTransform>().SetPlacement(placement);
    return object;
}

// Returns the label so that Build can hand the mode text to the controller; the other callers drop
// it.
Engine::CanvasUi::Text& AddText(GameObject& object, const std::string& text, float size, TextAnchor alignment,
                                Engine::Color color) {
    auto& label = object.AddComponent<Engine::CanvasUi::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetAlignment(alignment);
    label.SetColor(color);
    return label;
}

// A button with a coloured background and a centred caption.
Engine::CanvasUi::Button& ActionButton(GameObject& parent, const char* name, const Placement& placement,
                                       const std::string& caption, Engine::Color color) {
    // The background sits on the button's own object and the caption on a child stretched over it,
    // so the caption follows the button's size.
    GameObject& object = Element(parent, name, placement);
    object.AddComponent<Engine::CanvasUi::Image>().SetColor(color);
    auto& button = object.AddComponent<Engine::CanvasUi::Button>();
    AddText(Element(object, "Text", Placement::Stretch()), caption, 20.0f, TextAnchor::MiddleCenter,
            TEXT_COLOR);
    return button;
}

// One item button: background, icon at the left, caption beside it. The controller places it in the
// column and fills the caption and the icon.
void BuildItemButton(GameObject& root) {
    root.AddComponent<Engine::CanvasUi::RectTransform>().SetPlacement(
        Placement::At({0.5f, 0.0f}, {INNER_WIDTH, 56.0f}));
    // The background has to stay on the root and the icon on a child: the controller tells the two
    // images apart by that alone.
    root.AddComponent<Engine::CanvasUi::Image>().SetColor(ITEM_COLOR);
    root.AddComponent<Engine::CanvasUi::Button>();
    Element(root, "Icon", Placement::At({0.0f, 0.5f}, {44.0f, 44.0f}, {8.0f, 0.0f}))
        .AddComponent<Engine::CanvasUi::Image>();
    // Across the 348 units of the row the icon takes 8 to 52 and the caption 62 to 342.
    AddText(Element(root, "Text", Placement::At({0.0f, 0.5f}, {280.0f, 44.0f}, {62.0f, 0.0f})), "", 20.0f,
            TextAnchor::MiddleLeft, TEXT_COLOR);
}

}  // namespace

GameObject& ShelterPlacementPanel::Build(Engine::Scene::Scene& scene, Engine::Scene::SceneManager& scenes,
                                         ShelterPlacementUIController& controller) {
    // Registered before the controller is given the name, so the name can be instantiated as soon
    // as the list is filled.
    scenes.RegisterTemplate(BUTTON_TEMPLATE, BuildItemButton);
    GameObject& canvasObject = scene.CreateGameObject("ShelterPlacementCanvas");
    canvasObject.AddComponent<Engine::CanvasUi::Canvas>().SetSortingOrder(CANVAS_SORTING_ORDER);

    GameObject& panel =
        Element(canvasObject, "PlacementPanel", Placement::At({1.0f, 0.0f}, PANEL_SIZE, {-16.0f, 16.0f}));
    panel.AddComponent<Engine::CanvasUi::Image>().SetColor(PANEL_COLOR);
    AddText(Element(panel, "Title", Placement::At({0.5f, 0.0f}, {INNER_WIDTH, 36.0f}, {0.0f, 14.0f})),
            "Строительство", 26.0f, TextAnchor::MiddleLeft, TEXT_COLOR);
    // Empty until the controller's Start writes the first mode text.
    auto& mode =
        AddText(Element(panel, "ModeText", Placement::At({0.5f, 0.0f}, {INNER_WIDTH, 28.0f}, {0.0f, 52.0f})),
                "", 18.0f, TextAnchor::MiddleLeft, MODE_COLOR);
    // Measured from the top of the panel: the title ends at 14 + 36 = 50, the mode text at 52 + 28
    // = 80 and this column at 90 + 460 = 550. The action buttons begin at 640 - 16 - 44 = 580, so
    // 30 units stay free between them. A change to one height has to be carried through the rest.
    GameObject& objects =
        Element(panel, "Objects", Placement::At({0.5f, 0.0f}, {INNER_WIDTH, 460.0f}, {0.0f, 90.0f}));
    // Three buttons of 104 in the inner 348 leave 36, which makes two gaps of 18.
    const Engine::Vector2 actionSize{104.0f, 44.0f};
    auto& left = ActionButton(panel, "RotateLeft", Placement::At({0.0f, 1.0f}, actionSize, {16.0f, -16.0f}),
                              "⟲ Q", ACTION_COLOR);
    auto& right = ActionButton(panel, "RotateRight", Placement::At({0.5f, 1.0f}, actionSize, {0.0f, -16.0f}),
                               "E ⟳", ACTION_COLOR);
    auto& cancel = ActionButton(panel, "Cancel", Placement::At({1.0f, 1.0f}, actionSize, {-16.0f, -16.0f}),
                                "Отмена", CANCEL_COLOR);

    // The controller's shelterObjectPlacement and shelterCatalog are not set here; the caller has
    // to supply them.
    controller.placementUI = &panel;
    controller.objectsContainer = &objects.transform();
    // The template's name, not an object: the controller instantiates one button per item from it.
    controller.objectButtonPrefab = BUTTON_TEMPLATE;
    controller.cancelButton = &cancel;
    controller.rotateLeftButton = &left;
    controller.rotateRightButton = &right;
    controller.currentModeText = &mode;
    return panel;
}

}  // namespace Shelter
