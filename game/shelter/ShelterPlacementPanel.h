#pragma once

namespace Engine::Scene {
class GameObject;
class Scene;
class SceneManager;
}  // namespace Engine::Scene

namespace Shelter {

class ShelterPlacementUIController;

// The shelter's placement panel on a canvas of its own at the right edge of the screen: a title, the
// mode text, the column of item buttons and the turn and cancel buttons, wired into the controller
// (which hides it before its first frame). Registers BUTTON_TEMPLATE, the template of one item button.
class ShelterPlacementPanel final {
public:
    static constexpr const char* BUTTON_TEMPLATE = "ShelterPlacementButton";
    static constexpr int CANVAS_SORTING_ORDER = 10;

    // Returns the panel's object.
    static Engine::Scene::GameObject& Build(Engine::Scene::Scene& scene, Engine::Scene::SceneManager& scenes,
                                            ShelterPlacementUIController& controller);
};

}  // namespace Shelter
