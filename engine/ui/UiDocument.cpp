/*
 * Keeps a document's element tree, its place on a panel and the shared list of enabled documents
 * in step. Enable builds a new tree and hands it to the panel, while Disable takes it off but
 * leaves root in place until the next Enable replaces it. Setters on an enabled document repeat
 * the same steps, and Detach has to run while root and panelSettings still name what was attached.
 */
#include "engine/ui/UiDocument.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/VisualTreeAsset.h"

#include <algorithm>

namespace Engine::Ui {

namespace {
struct EnabledDocuments {
    std::vector<UiDocument*> documents;
};

std::vector<UiDocument*>& Enabled() {
    return Engine::Runtime::Current().Get<EnabledDocuments>().documents;
}
}  // namespace

UiDocument::UiDocument() = default;

UiDocument::~UiDocument() {
    // Runs for a document that was never enabled too, so a current Runtime is needed here in any
    // case.
    std::erase(Enabled(), this);
    Detach();
}

std::vector<UiDocument*> UiDocument::EnabledDocuments() {
    return Enabled();
}

void UiDocument::SetPanelSettings(std::shared_ptr<PanelSettings> settings) {
    if (settings == panelSettings) {
        return;
    }
    Detach();
    panelSettings = std::move(settings);
    if (enabled) {
        Attach();
    }
}

void UiDocument::SetVisualTreeAsset(std::shared_ptr<VisualTreeAsset> asset) {
    // The same asset is not skipped: passing it again to an enabled document rebuilds the tree,
    // and elements held from the old one are no longer shown.
    visualTreeAsset = std::move(asset);
    if (enabled) {
        Detach();
        Build();
        Attach();
    }
}

void UiDocument::SetSortingOrder(int order) {
    sortingOrder = order;
    // The panel learns the order only through AddDocumentRoot, so the root is removed and added
    // again; the tree itself is kept.
    if (enabled) {
        Detach();
        Attach();
    }
}

void UiDocument::Enable() {
    if (enabled) {
        return;
    }
    enabled = true;
    Enabled().push_back(this);
    Build();
    Attach();
}

void UiDocument::Disable() {
    if (!enabled) {
        return;
    }
    enabled = false;
    std::erase(Enabled(), this);
    Detach();
}

void UiDocument::Build() {
    root = visualTreeAsset ? std::shared_ptr<VisualElement>(visualTreeAsset->CloneTree())
                           : std::make_shared<TemplateContainer>();
    // The document's container spans the panel: were it pickable, an empty part of a document would
    // take the pointer from the documents under it and from the world.
    root->SetPickingMode(PickingMode::Ignore);
}

void UiDocument::Attach() {
    if (root && panelSettings) {
        panelSettings->GetPanel().AddDocumentRoot(root, sortingOrder);
    }
}

void UiDocument::Detach() {
    if (root && panelSettings && panelSettings->HasPanel()) {
        panelSettings->GetPanel().RemoveDocumentRoot(root.get());
    }
}

}  // namespace Engine::Ui
