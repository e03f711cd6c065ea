/*
 * Builds the update offer as a UI document of its own and routes its two button clicks to the
 * handlers given to Show. Show loads the resources, replaces any earlier document, stores the
 * handlers and then looks up the label and buttons; SetInfo writes to that cached label. The
 * document pointer is the shown state: the later click only disables the document, so the prompt
 * counts as shown until Close drops it.
 */
#include "game/screens/Update/AppUpdatePrompt.h"

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDocument.h"
#include "engine/ui/UiResources.h"
#include "game/core/Logging/Logger.h"

#include <utility>

namespace Ui::Update {

AppUpdatePrompt::AppUpdatePrompt() = default;

AppUpdatePrompt::~AppUpdatePrompt() {
    Close();
}

bool AppUpdatePrompt::Show(const std::string& version, std::function<void()> onUpdate,
                           std::function<void()> onLater) {
    auto settings = Engine::Ui::UiResources::LoadPanelSettings(PANEL_SETTINGS_RESOURCE);
    if (!settings) {
        return false;
    }
    auto markup = Engine::Ui::UiResources::LoadVisualTreeAsset(MARKUP_RESOURCE);
    if (!markup) {
        // A malformed file has had its own line from the loader, with the reason.
        Logging::Logger::Error(std::string("Разметка ") + MARKUP_RESOURCE +
                                   Engine::Ui::UiResources::MARKUP_EXTENSION +
                                   " не загружена — окно обновления не показано",
                               TAG);
        return false;
    }
    // Comes after both loads, so a failed load leaves an earlier overlay and its handlers in
    // place, and before the new handlers are stored, because it clears them.
    Close();
    document = std::make_unique<Engine::Ui::UiDocument>();
    document->SetPanelSettings(std::move(settings));
    document->SetVisualTreeAsset(std::move(markup));
    document->SetSortingOrder(SORTING_ORDER);
    document->Enable();
    updateHandler = std::move(onUpdate);
    laterHandler = std::move(onLater);
    const auto& root = document->RootVisualElement();
    if (!root) {
        return true;
    }
    info = root->Q<Engine::Ui::Label>(INFO_NAME);
    SetInfo("Новая версия: " + version);
    if (auto update = root->Q<Engine::Ui::Button>(UPDATE_BUTTON)) {
        // The click goes through Update instead of holding onUpdate, so the handler is looked up
        // at click time and a cleared one is skipped.
        update->clicked += [this] { Update(); };
    }
    if (auto later = root->Q<Engine::Ui::Button>(LATER_BUTTON)) {
        later->clicked += [this] { Later(); };
    }
    return true;
}

void AppUpdatePrompt::SetInfo(const std::string& text) {
    if (info) {
        info->SetText(text);
    }
}

// Repeating the call changes nothing, so Show and the destructor run it without checking for an
// overlay.
void AppUpdatePrompt::Close() {
    info.reset();
    document.reset();
    updateHandler = nullptr;
    laterHandler = nullptr;
}

void AppUpdatePrompt::Update() {
    // A copy: the handler may close the prompt, which drops the stored one.
    if (auto handler = updateHandler) {
        handler();
    }
}

void AppUpdatePrompt::Later() {
    if (!document) {
        return;
    }
    // The tree goes off the panel now; its elements are released by Close, outside this click.
    document->Disable();
    if (auto handler = laterHandler) {
        handler();
    }
}

}  // namespace Ui::Update
