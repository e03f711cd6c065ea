#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "engine/ui/VisualElement.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::L10n {
class LocalizedString;
}

namespace Engine::Ui {
class Label;
}

namespace Interfaces {
class IThemeService;
}

namespace Ui {

class UIDocument;

// How a screen treats the shared panel settings "UI/PanelSettings" when its document has none.
enum class PanelSettingsRule {
    Required,       // missing: an error naming the folder "UI/", and the screen stays empty and unbound
    RequiredShort,  // missing: an error that only says the settings were not found; the screen stays empty
    Optional,       // missing: nothing is said, the screen goes on
};

// The wording of the error line for a missing markup document.
enum class MissingMarkupLine {
    Long,   // names the file and the folder "UI/" it was looked for in
    Short,  // names the file only
};

enum class BindingTime {
    AtOnce,         // within the enable call
    OneFrameLater,  // a routine started by the enable waits exactly one frame, then binds
};

// The per-screen values of the screen pattern.
struct ScreenDef {
    std::string tag;         // log category
    std::string screenName;  // markup "UI/" + screenName
    PanelSettingsRule panelSettings = PanelSettingsRule::Required;
    MissingMarkupLine missingMarkupLine = MissingMarkupLine::Long;
    BindingTime binding = BindingTime::AtOnce;
};

// The pattern every markup screen follows, written once. On each enable of its object the screen
// gives its document the panel settings (when the document has none) and its markup, which rebuilds
// the element tree, and then binds the fresh tree (Bind): lookups, background, clicks, initial content.
// Localized text bindings made through BindLocalizedText last while the screen is enabled: they are
// removed when it is disabled, so a rebuilt tree never shares its texts with the elements it
// replaced. The screen needs a UIDocument on its object and adds one when there is none.
// Main thread only.
class ScreenController : public Engine::Scene::Component {
public:
    static constexpr const char* PANEL_SETTINGS_RESOURCE = "UI/PanelSettings";
    static constexpr const char* RESOURCE_FOLDER = "UI/";
    static constexpr const char* BACKGROUNDS_FOLDER = "UI/Backgrounds/";

    const ScreenDef& Def() const { return def; }
    // The document's root element as of the last binding; null while unbound.
    const std::shared_ptr<Engine::Ui::VisualElement>& Root() const { return root; }

    // Sets the themed background of element: the theme's image for key when the theme service is
    // present and loaded and has one, else the built-in picture (builtInResource, by default
    // "UI/Backgrounds/<key>_bg"); when neither exists (or element is null) nothing changes and the
    // markup's look stays.
    static void SetThemedBackground(const std::shared_ptr<Engine::Ui::VisualElement>& element,
                                    const Interfaces::IThemeService* themeService, const std::string& key,
                                    const std::string& builtInResource = {});

protected:
    explicit ScreenController(ScreenDef screenDef);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Looks the named elements up in the fresh tree and binds them. Called once per enable.
    virtual void Bind() = 0;

    UIDocument* Document() const { return uiDocument; }

    // The first element of that name and kind in the current tree, or null.
    template <class T = Engine::Ui::VisualElement>
    std::shared_ptr<T> Find(std::string_view name) const {
        return root ? root->Q<T>(name) : nullptr;
    }
    // Backdrop rule of the overlays: a click on the named element closes (runs onBareClick) only when
    // the click's target is that element itself, since clicks inside the overlay's panel bubble up to
    // it too. Nothing is bound when the markup has no such element.
    void BindBackdropClose(std::string_view backdropName, std::function<void()> onBareClick) const;

    // Elements the screens build in code, with the one style class the style sheet knows them by.
    static std::shared_ptr<Engine::Ui::Label> MakeLabel(const std::string& text, const char* className);
    static std::shared_ptr<Engine::Ui::VisualElement> MakeElement(const char* className);
    // Sets the label's text when the markup has the label.
    static void SetText(const std::shared_ptr<Engine::Ui::Label>& label, const std::string& text);

    // Reports a required element that the markup lacks (an error line with the screen's tag).
    void ReportMissing(std::string_view elementName) const;

    // A click on element runs handler: a button through its click notification, any other element
    // through a click callback in the bubbling phase. Nothing happens for a null element.
    static void BindClick(const std::shared_ptr<Engine::Ui::VisualElement>& element,
                          std::function<void()> handler);

    // The label's or button's text, or the text field's placeholder, follows the localized string:
    // set as soon as the text in the selected language is available and again after every language
    // change, until the screen is disabled. Nothing is bound for a null element.
    void BindLocalizedText(Engine::L10n::LocalizedString& text,
                           const std::shared_ptr<Engine::Ui::VisualElement>& element);
    void UnbindLocalizedTexts();

private:
    void RunEnableSequence();
    bool PrepareDocument();
    Engine::Async::Task<void> BindOneFrameLater(std::size_t generation);

    ScreenDef def;
    UIDocument* uiDocument = nullptr;
    std::shared_ptr<Engine::Ui::VisualElement> root;
    std::size_t enableGeneration = 0;

    struct TextBinding {
        Engine::L10n::LocalizedString* text;
        std::size_t subscription;
    };
    std::vector<TextBinding> textBindings;
};

}  // namespace Ui
