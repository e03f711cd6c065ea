#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/UiDocument.h"

#include <memory>

namespace Engine::Ui {
class PanelSettings;
class VisualElement;
class VisualTreeAsset;
}  // namespace Engine::Ui

namespace Ui {

// The UI document of a scene object: shows one markup document while the object is active. Enabling
// builds a fresh element tree from the markup and puts it on the panel of the panel settings;
// disabling takes it off. Screens on the same object set the settings and the markup, then read the
// root. Main thread only.
class UIDocument final : public Engine::Scene::Component {
public:
    const std::shared_ptr<Engine::Ui::PanelSettings>& PanelSettings() const {
        return document.GetPanelSettings();
    }
    void SetPanelSettings(std::shared_ptr<Engine::Ui::PanelSettings> settings);
    const std::shared_ptr<Engine::Ui::VisualTreeAsset>& VisualTreeAsset() const {
        return document.GetVisualTreeAsset();
    }
    // Rebuilds the tree from the new markup when the document is shown (and builds it now when the
    // component is active but its own enable has not run yet, so the caller can read the root at once).
    void SetVisualTreeAsset(std::shared_ptr<Engine::Ui::VisualTreeAsset> asset);
    // Documents of one panel draw in ascending order; input goes to the top one first.
    int SortingOrder() const { return document.SortingOrder(); }
    void SetSortingOrder(int order) { document.SetSortingOrder(order); }

    // Shows the document now when its component is active but its own enable has not run yet (a
    // component before it on the object reads the fresh tree in its enable).
    void EnsureShown();

    // The root of the current tree; null before the document was first shown.
    std::shared_ptr<Engine::Ui::VisualElement> RootVisualElement() const {
        return document.RootVisualElement();
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Ui::UiDocument document;
};

}  // namespace Ui
