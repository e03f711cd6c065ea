/*
 * Builds a menu button out of canvas parts and forwards its clicks to the game menu. AddMenuButton
 * assembles the objects, Awake subscribes to the button on the same object, and OnDestroy
 * unsubscribes. The menu is looked up at click time, so the bridge holds no reference to it and
 * the two can be created in either order.
 */
#include "game/screens/GameMenu/MenuButtonBridge.h"

#include "engine/canvas/Placement.h"
#include "engine/canvasui/Button.h"
#include "engine/canvasui/Canvas.h"
#include "engine/canvasui/Image.h"
#include "engine/canvasui/RectTransform.h"
#include "engine/core/Console.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/screens/GameMenu/GameMenuController.h"

namespace Ui {
namespace {

using Engine::Canvas::Placement;
using Engine::CanvasUi::RectTransform;

// Over the other canvases of a map scene, so nothing hides the way to the menu.
constexpr int MENU_BUTTON_SORTING_ORDER = 100;

}  // namespace

MenuButtonBridge& MenuButtonBridge::AddMenuButton(Engine::Scene::Scene& scene) {
    Engine::Scene::GameObject& root = scene.CreateGameObject("MenuButtonCanvas");
    root.AddComponent<Engine::CanvasUi::Canvas>().SetSortingOrder(MENU_BUTTON_SORTING_ORDER);
    Engine::Scene::GameObject& object = RectTransform::CreateElement(
        root, "MenuButton", Placement::At({1.0f, 0.0f}, {48.0f, 48.0f}, {-16.0f, 16.0f}));
    object.AddComponent<Engine::CanvasUi::Image>().SetColor({0.08f, 0.09f, 0.12f, 0.75f});
    object.AddComponent<Engine::CanvasUi::Button>();
    // Three bars, the usual sign of a menu.
    for (int bar = 0; bar < 3; ++bar) {
        // The bars share the button's centre and differ only in vertical offset: bar 0, 1 and 2
        // give -9, 0 and 9, which leaves 5 units between bars 4 units high.
        Engine::Scene::GameObject& line = RectTransform::CreateElement(
            object, "Bar",
            Placement::At({0.5f, 0.5f}, {26.0f, 4.0f}, {0.0f, static_cast<float>(bar - 1) * 9.0f}));
        auto& picture = line.AddComponent<Engine::CanvasUi::Image>();
        picture.SetColor({0.92f, 0.93f, 0.95f, 1.0f});
        // The bars are only decoration, so they don't take pointer hits in place of the button
        // beneath them.
        picture.SetRaycastTarget(false);
    }
    // Comes after the Button component, because Awake looks for it on this object.
    return object.AddComponent<MenuButtonBridge>();
}

void MenuButtonBridge::Awake() {
    button = GetComponent<Engine::CanvasUi::Button>();
    if (!button) {
        Engine::Console::Error("[MenuButtonBridge] needs a canvas button on " + gameObject().Name());
        return;
    }
    subscription = button->onClick.Subscribe([this] { OnClick(); });
}

void MenuButtonBridge::OnDestroy() {
    // Null when Awake found no button, so the unset subscription id is not used then.
    if (Engine::CanvasUi::Button* own = button.Get()) {
        own->onClick.Unsubscribe(subscription);
    }
}

void MenuButtonBridge::OnClick() {
    if (auto* menu = Engine::Scene::Object::FindObjectOfType<GameMenuController>()) {
        menu->ToggleMenu();
    }
}

}  // namespace Ui
