#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/screens/Responsive/JoystickUIController.h"
#include "game/screens/Responsive/MobileButtonsUIController.h"

namespace Ui::Control {

// The canvas UI's device adapter of a map scene. On a handheld device it activates the landscape or
// the portrait layout object after the screen's shape (re-checked every frame on a size change) and,
// when the scene has no layout objects, shows the joystick and the buttons; elsewhere it hides the
// joystick, the buttons and both layouts before its first frame and never shows them again. The four
// objects are designer settings; any may be absent. Main thread only.
class UIController final : public Engine::Scene::Component {
public:
    JoystickUIController* Joystick() const { return joystick.Get(); }
    MobileButtonsUIController* MobileButtons() const { return mobileButtons.Get(); }
    void SetJoystick(JoystickUIController* value) { joystick = value; }
    void SetMobileButtons(MobileButtonsUIController* value) { mobileButtons = value; }
    void SetLandscapeLayout(Engine::Scene::GameObject* layout) { landscapeLayout = layout; }
    void SetPortraitLayout(Engine::Scene::GameObject* layout) { portraitLayout = layout; }

    // Whether the last layout step took the screen as landscape.
    bool IsLandscape() const { return isLandscape; }

protected:
    void Start() override;
    void Update() override;

private:
    void ApplyLayout();
    static bool ScreenIsLandscape();

    Engine::Scene::Ref<JoystickUIController> joystick;
    Engine::Scene::Ref<MobileButtonsUIController> mobileButtons;
    Engine::Scene::Ref<Engine::Scene::GameObject> landscapeLayout;
    Engine::Scene::Ref<Engine::Scene::GameObject> portraitLayout;
    bool isLandscape = false;
    int lastScreenWidth = 0;
    int lastScreenHeight = 0;
};

}  // namespace Ui::Control
