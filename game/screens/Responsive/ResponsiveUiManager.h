#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::Ui {
class PanelSettings;
class VisualElement;
}  // namespace Engine::Ui

namespace Ui::Control {

// The process-wide follower of the screen's orientation. It switches the shared panel settings between
// the landscape reference resolution found at wake and its transpose for portrait, marks the root of
// every shown document with "portrait" or "landscape", and pads every "safe-area" element by the
// screen's safe area. The size is compared every frame (panel scaling on a change); the classes and
// paddings are re-applied every SCAN_INTERVAL seconds of unscaled time as well, so that a document
// shown later gets them within that time. One per process, kept across scene loads. Main thread only.
class ResponsiveUiManager final : public Engine::Scene::Component {
public:
    static constexpr const char* PANEL_SETTINGS_RESOURCE = "UI/PanelSettings";
    static constexpr float SCAN_INTERVAL = 0.3f;
    static constexpr const char* OBJECT_NAME = "[ResponsiveUiManager]";

    using OrientationHandler = std::function<void(bool portrait)>;

    // The one manager of the process, or null.
    static ResponsiveUiManager* Instance() { return instance; }
    // Makes the manager on a new object kept across scene loads, unless one exists; the manager.
    static ResponsiveUiManager& EnsureCreated();
    // Registers a scene-loaded listener that makes the manager after a load when none exists (the
    // first load, and again after everything was unloaded). Returns the listener's id.
    static std::size_t InstallStartupHook();

    bool IsPortrait() const { return isPortrait; }

    // Raised with the new orientation whenever a scaling pass finds it changed (or was forced).
    std::size_t AddOrientationChangedListener(OrientationHandler handler);
    void RemoveOrientationChangedListener(std::size_t id);

    // Chooses the orientation from the screen size, sets the panel's reference resolution and match,
    // re-applies classes and paddings, and raises the orientation notification when it changed.
    void ApplyPanelScaling(bool force);
    // Orientation class and safe-area paddings for the root of every shown document.
    void ApplyToActiveRoots();
    // Pads the element (in panel units) by the screen's safe area; nothing while it is not laid out.
    static void ApplySafeAreaTo(Engine::Ui::VisualElement& element);

    const std::shared_ptr<Engine::Ui::PanelSettings>& Panel() const { return panel; }
    Engine::Vector2Int LandscapeReference() const { return landscapeRef; }

    // Before every other component in each frame, so the frame's screens see this frame's orientation.
    static constexpr int EXECUTION_ORDER = -1000;
    int ExecutionOrder() const override { return EXECUTION_ORDER; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RaiseOrientationChanged(bool portrait);

    static ResponsiveUiManager* instance;

    bool isPortrait = false;
    std::shared_ptr<Engine::Ui::PanelSettings> panel;
    Engine::Vector2Int landscapeRef{};
    bool baselineCaptured = false;
    int lastWidth = 0;
    int lastHeight = 0;
    float scanTimer = 0.0f;
    bool woken = false;
    std::vector<std::pair<std::size_t, OrientationHandler>> orientationChanged;
    std::size_t nextListenerId = 1;
};

}  // namespace Ui::Control
