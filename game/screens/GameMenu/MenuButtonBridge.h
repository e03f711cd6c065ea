#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <cstddef>

namespace Engine::CanvasUi {
class Button;
}

namespace Engine::Scene {
class Scene;
}

namespace Ui {

// The on-screen menu button of the canvas UI: a click toggles the first active GameMenuController of
// the loaded scenes (none found: nothing happens). Needs a canvas button on its own object.
class MenuButtonBridge final : public Engine::Scene::Component {
public:
    // A canvas in the top-right corner with the menu button and its bridge, as every map scene shows it.
    static MenuButtonBridge& AddMenuButton(Engine::Scene::Scene& scene);

    void Awake() override;
    void OnDestroy() override;

private:
    void OnClick();

    Engine::Scene::Ref<Engine::CanvasUi::Button> button;
    std::size_t subscription = 0;
};

}  // namespace Ui
