#pragma once

namespace Engine::Scene {
class Scene;
}

namespace Ui::DisplayData {

// The developer widgets as a scene shows them, for a developer to see at work: the version overlay in
// the lower left corner (it stays across loads), and a panel in the upper left with the version, the
// backend host, the game-server user, the sample configuration with its rows, the text echo form and
// buttons for the progress and interaction samples; the interaction sample's garden bed in the world,
// and the injection sample (its installer binds into the scene's container, so call this from the
// scene's builder).
class DeveloperWidgets final {
public:
    static void AddVersionOverlay(Engine::Scene::Scene& scene);
    // panelLeft: the panel's distance from the window's left edge in window pixels, so that a scene
    // with an overlay of its own in the corner can keep the two apart.
    static void AddTo(Engine::Scene::Scene& scene, float panelLeft = PANEL_MARGIN);

    static constexpr float PANEL_MARGIN = 12.0f;
};

}  // namespace Ui::DisplayData
