/*
 * Picks which touch controls of the scene are active. Start settles the first state, and on a
 * handheld device Update lays out again whenever the screen size differs from the last one seen.
 * Both go through ApplyLayout, which relies on isLandscape being refreshed just before.
 */
#include "game/screens/Responsive/UIController.h"

#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "game/core/Utils/DeviceUtils.h"
#include "game/screens/Responsive/JoystickUIController.h"
#include "game/screens/Responsive/MobileButtonsUIController.h"

namespace Ui::Control {

using Engine::Platform::Screen;

bool UIController::ScreenIsLandscape() {
    // A square screen counts as portrait here.
    return Screen::Width() > Screen::Height();
}

void UIController::Start() {
    if (Utils::DeviceUtils::IsMobile()) {
        isLandscape = ScreenIsLandscape();
        ApplyLayout();
        return;
    }
    if (JoystickUIController* stick = joystick.Get()) {
        stick->Hide();
    }
    if (MobileButtonsUIController* buttons = mobileButtons.Get()) {
        buttons->Hide();
    }
    if (Engine::Scene::GameObject* layout = landscapeLayout.Get()) {
        layout->SetActive(false);
    }
    if (Engine::Scene::GameObject* layout = portraitLayout.Get()) {
        layout->SetActive(false);
    }
}

void UIController::Update() {
    if (!Utils::DeviceUtils::IsMobile()) {
        return;
    }
    const int width = Screen::Width();
    const int height = Screen::Height();
    // The remembered size starts at 0x0 and Start does not record one, so the first Update with a
    // real size lays out once more; repeating it sets the same states.
    if (width == lastScreenWidth && height == lastScreenHeight) {
        return;
    }
    lastScreenWidth = width;
    lastScreenHeight = height;
    isLandscape = ScreenIsLandscape();
    ApplyLayout();
}

void UIController::ApplyLayout() {
    Engine::Scene::GameObject* landscape = landscapeLayout.Get();
    Engine::Scene::GameObject* portrait = portraitLayout.Get();
    // If only one layout object exists, it is switched off in the other shape and the fallback
    // below stays unused. An 800x800 screen activates the portrait object.
    if (landscape != nullptr) {
        landscape->SetActive(isLandscape);
    }
    if (portrait != nullptr) {
        portrait->SetActive(!isLandscape);
    }
    // With layout objects the joystick and the buttons are parts of them and follow their layout.
    if (landscape == nullptr && portrait == nullptr) {
        if (JoystickUIController* stick = joystick.Get()) {
            stick->Show();
        }
        if (MobileButtonsUIController* buttons = mobileButtons.Get()) {
            buttons->Show();
        }
    }
}

}  // namespace Ui::Control
