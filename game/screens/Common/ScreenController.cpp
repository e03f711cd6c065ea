/*
 * Takes a screen from enable to disable. OnEnable drops the old root and text subscriptions,
 * PrepareDocument supplies panel settings and markup, and RunEnableSequence reads the new root and
 * calls the derived Bind, either in the same call or a frame later. OnEnable and OnDisable both
 * advance enableGeneration, which is how a delayed binding learns that its enable is over. The
 * static helpers serve Bind implementations, and those that take an existing element accept null,
 * so a lookup result can be passed on unchecked.
 */
#include "game/screens/Common/ScreenController.h"

#include "engine/async/Waits.h"
#include "engine/l10n/LocalizedString.h"
#include "engine/platform/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualTreeAsset.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/Common/UIDocument.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace Ui {

namespace {

// The theme's picture as the UI draws it, sharing the background rather than copying it: the same
// background gives the same picture, so showing a screen again reuses the panel's texture.
std::shared_ptr<const Engine::Platform::Image> ToUiImage(
    const std::shared_ptr<const Interfaces::ThemeBackground>& background) {
    const Engine::Platform::Image& image = background->image;
    // RGBA needs four bytes per pixel, so a 2 by 2 image must hold at least 16. The cast comes
    // first so that the whole product is computed as size_t. Null sends SetThemedBackground to the
    // built-in picture.
    if (image.Empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return nullptr;
    }
    // This shared_ptr points at the image but owns the whole background, which keeps the pixels
    // alive for as long as the picture is used.
    return {background, &image};
}

}  // namespace

ScreenController::ScreenController(ScreenDef screenDef) : def(std::move(screenDef)) {}

void ScreenController::Awake() {
    uiDocument = GetComponent<UIDocument>();
    if (uiDocument == nullptr) {
        // A document added here follows the screen on the object, so its own enable may not have
        // run by the time OnEnable needs the tree; SetVisualTreeAsset covers that case by showing
        // it at once.
        uiDocument = &gameObject().AddComponent<UIDocument>();
    }
}

void ScreenController::OnEnable() {
    // The new number makes a binding still waiting from an earlier enable stale, and the cleanup
    // below also covers a second enable with no disable in between, which would otherwise
    // subscribe the same texts twice.
    ++enableGeneration;
    UnbindLocalizedTexts();
    root.reset();
    if (!PrepareDocument()) {
        return;
    }
    if (def.binding == BindingTime::AtOnce) {
        RunEnableSequence();
    } else {
        Engine::Async::Forget(BindOneFrameLater(enableGeneration), def.tag + " binding");
    }
}

void ScreenController::OnDisable() {
    ++enableGeneration;
    UnbindLocalizedTexts();
}

// Returns false when the screen must stay unbound; root is then still null from OnEnable. Settings
// the document already has are kept, and with the Optional rule missing ones fall through to the
// markup step.
bool ScreenController::PrepareDocument() {
    if (uiDocument == nullptr) {
        return false;
    }
    if (!uiDocument->PanelSettings()) {
        auto settings = Engine::Ui::UiResources::LoadPanelSettings(PANEL_SETTINGS_RESOURCE);
        if (settings) {
            uiDocument->SetPanelSettings(std::move(settings));
        } else if (def.panelSettings == PanelSettingsRule::Required) {
            Logging::Logger::Error(std::string("PanelSettings не найдены во встроенных ресурсах (папка ") +
                                       RESOURCE_FOLDER + ")",
                                   def.tag);
            return false;
        } else if (def.panelSettings == PanelSettingsRule::RequiredShort) {
            Logging::Logger::Error("PanelSettings не найдены", def.tag);
            return false;
        }
    }
    auto markup = Engine::Ui::UiResources::LoadVisualTreeAsset(RESOURCE_FOLDER + def.screenName);
    if (!markup) {
        const std::string file = def.screenName + Engine::Ui::UiResources::MARKUP_EXTENSION;
        if (def.missingMarkupLine == MissingMarkupLine::Long) {
            Logging::Logger::Error(file + " не найден во встроенных ресурсах (папка " + RESOURCE_FOLDER + ")",
                                   def.tag);
        } else {
            Logging::Logger::Error(file + " не найден", def.tag);
        }
        return false;
    }
    // This comes after the panel settings because it can show the document immediately, and the
    // tree is put on the panel those settings describe.
    uiDocument->SetVisualTreeAsset(std::move(markup));
    return true;
}

void ScreenController::RunEnableSequence() {
    root = uiDocument->RootVisualElement();
    if (root) {
        Bind();
    }
}

Engine::Async::Task<void> ScreenController::BindOneFrameLater(std::size_t generation) {
    // With generation 3 at the enable, a disable during the wait makes the counter 4, and a
    // further enable makes it 5; the comparison with 3 then fails, although the screen is active
    // again.
    co_await Engine::Async::NextFrame();
    // A disable (or a second enable) in the meantime makes this routine stale.
    if (generation == enableGeneration && IsActiveAndEnabled()) {
        RunEnableSequence();
    }
}

void ScreenController::ReportMissing(std::string_view elementName) const {
    Logging::Logger::Error(
        "В разметке " + def.screenName + " нет элемента \"" + std::string(elementName) + "\"", def.tag);
}

void ScreenController::BindBackdropClose(std::string_view backdropName,
                                         std::function<void()> onBareClick) const {
    auto backdrop = Find<Engine::Ui::VisualElement>(backdropName);
    if (!backdrop) {
        return;
    }
    // The callback is kept by the element itself, so a raw pointer is enough for the comparison;
    // capturing the shared_ptr would make the element own itself and never be released.
    const Engine::Ui::VisualElement* self = backdrop.get();
    backdrop->RegisterCallback<Engine::Ui::ClickEvent>(
        [self, onBareClick = std::move(onBareClick)](Engine::Ui::ClickEvent& event) {
            if (event.target == self) {
                onBareClick();
            }
        });
}

std::shared_ptr<Engine::Ui::Label> ScreenController::MakeLabel(const std::string& text,
                                                               const char* className) {
    auto label = Engine::Ui::Make<Engine::Ui::Label>(text);
    label->AddToClassList(className);
    return label;
}

std::shared_ptr<Engine::Ui::VisualElement> ScreenController::MakeElement(const char* className) {
    auto element = Engine::Ui::Make<Engine::Ui::VisualElement>();
    element->AddToClassList(className);
    return element;
}

void ScreenController::SetText(const std::shared_ptr<Engine::Ui::Label>& label, const std::string& text) {
    if (label) {
        label->SetText(text);
    }
}

void ScreenController::BindClick(const std::shared_ptr<Engine::Ui::VisualElement>& element,
                                 std::function<void()> handler) {
    if (!element) {
        return;
    }
    // The button case returns at once because handler has been moved into the subscription and is
    // empty afterwards.
    if (auto button = std::dynamic_pointer_cast<Engine::Ui::Button>(element)) {
        button->clicked.Subscribe(std::move(handler));
        return;
    }
    element->RegisterCallback<Engine::Ui::ClickEvent>(
        [handler = std::move(handler)](Engine::Ui::ClickEvent&) { handler(); });
}

void ScreenController::BindLocalizedText(Engine::L10n::LocalizedString& text,
                                         const std::shared_ptr<Engine::Ui::VisualElement>& element) {
    if (!element) {
        return;
    }
    // The binding holds the element weakly: it never keeps a dropped tree alive or writes into one.
    std::weak_ptr<Engine::Ui::VisualElement> target = element;
    const std::size_t id = text.SubscribeStringChanged([target](const std::string& value) {
        auto shown = target.lock();
        if (!shown) {
            return;
        }
        // A text field takes the string as its placeholder, which leaves SetText to the text
        // elements. An element of neither kind keeps its subscription but shows nothing.
        if (auto field = std::dynamic_pointer_cast<Engine::Ui::TextField>(shown)) {
            field->SetPlaceholder(value);
        } else if (auto textElement = std::dynamic_pointer_cast<Engine::Ui::TextElement>(shown)) {
            textElement->SetText(value);
        }
    });
    // Only the address of the localized string is stored, so it must outlive the binding, as a
    // member of the screen does. The id is what UnbindLocalizedTexts needs to remove exactly this
    // subscription.
    textBindings.push_back({&text, id});
}

void ScreenController::UnbindLocalizedTexts() {
    for (const TextBinding& binding : textBindings) {
        binding.text->UnsubscribeStringChanged(binding.subscription);
    }
    textBindings.clear();
}

void ScreenController::SetThemedBackground(const std::shared_ptr<Engine::Ui::VisualElement>& element,
                                           const Interfaces::IThemeService* themeService,
                                           const std::string& key, const std::string& builtInResource) {
    if (!element) {
        return;
    }
    std::shared_ptr<const Engine::Platform::Image> image;
    if (themeService != nullptr && themeService->IsLoaded()) {
        if (auto background = themeService->GetBackground(key)) {
            image = ToUiImage(background);
        }
    }
    // Reached with null when the theme is absent, not loaded, lacks the key or has too few pixels.
    // With no explicit resource, the key "auth" loads "UI/Backgrounds/auth_bg".
    if (!image) {
        image = Engine::Ui::UiResources::LoadImage(builtInResource.empty() ? BACKGROUNDS_FOLDER + key + "_bg"
                                                                           : builtInResource);
    }
    if (image) {
        element->Style().backgroundImage = Engine::Ui::Background::FromImage(std::move(image));
    }
}

}  // namespace Ui
