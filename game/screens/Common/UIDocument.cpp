/*
 * Ties the engine document to the component's enable, disable and destroy, and can show it early
 * when markup arrives first.
 */
#include "game/screens/Common/UIDocument.h"

#include "engine/ui/PanelSettings.h"
#include "engine/ui/VisualTreeAsset.h"

namespace Ui {

void UIDocument::SetPanelSettings(std::shared_ptr<Engine::Ui::PanelSettings> settings) {
    document.SetPanelSettings(std::move(settings));
}

void UIDocument::SetVisualTreeAsset(std::shared_ptr<Engine::Ui::VisualTreeAsset> asset) {
    document.SetVisualTreeAsset(std::move(asset));
    EnsureShown();
}

void UIDocument::EnsureShown() {
    // An inactive component is left alone, since its later OnEnable shows the document with the
    // markup stored by then.
    if (!document.IsEnabled() && IsActiveAndEnabled()) {
        document.Enable();
    }
}

void UIDocument::OnEnable() {
    document.Enable();
}

void UIDocument::OnDisable() {
    document.Disable();
}

void UIDocument::OnDestroy() {
    document.Disable();
}

}  // namespace Ui
