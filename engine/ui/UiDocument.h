#pragma once
#include "engine/ui/VisualElement.h"

#include <memory>
#include <vector>

namespace Engine::Ui {

class PanelSettings;
class VisualTreeAsset;

// One markup document shown on the panel of its panel settings. Enabling builds a fresh element tree
// from the markup (an empty root without one) and shows it; disabling takes it off the panel. A
// document without panel settings builds its tree but shows nothing. The scene's document component
// drives Enable and Disable from its object's activation. Main thread only.
class UiDocument final {
public:
    UiDocument();
    ~UiDocument();
    UiDocument(const UiDocument&) = delete;
    UiDocument& operator=(const UiDocument&) = delete;

    const std::shared_ptr<PanelSettings>& GetPanelSettings() const { return panelSettings; }
    // Moves a shown tree to the new settings' panel.
    void SetPanelSettings(std::shared_ptr<PanelSettings> settings);
    const std::shared_ptr<VisualTreeAsset>& GetVisualTreeAsset() const { return visualTreeAsset; }
    // Rebuilds the tree when enabled.
    void SetVisualTreeAsset(std::shared_ptr<VisualTreeAsset> asset);
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order);

    // The root of the current tree (a TemplateContainer), null before the first Enable.
    const std::shared_ptr<VisualElement>& RootVisualElement() const { return root; }

    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled; }

    // Every enabled document, in the order they were enabled.
    static std::vector<UiDocument*> EnabledDocuments();

private:
    void Build();
    void Attach();
    void Detach();

    std::shared_ptr<PanelSettings> panelSettings;
    std::shared_ptr<VisualTreeAsset> visualTreeAsset;
    std::shared_ptr<VisualElement> root;
    int sortingOrder = 0;
    bool enabled = false;
};

}  // namespace Engine::Ui
