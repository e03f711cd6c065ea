#pragma once
#include "engine/scene/Component.h"
#include "game/screens/interfaces/ILoadingScreen.h"

#include <array>
#include <memory>
#include <string>

namespace Engine::Ui {
class Label;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IThemeService;
}

namespace Ui {
class UIDocument;
}

namespace Ui::LoadingScreen {

// The loading screen: title, map name, status line, progress bar with a percentage and one random tip
// over a themed background. Made at run time by LoadingScreenService (or placed on an object of a
// scene), it fills its document from "UI/LoadingScreen" when it wakes, adding the document (with the
// shared panel settings, drawn above the other screens) when its object has none; a missing resource
// only leaves the screen empty. Every write skips an element the markup lacks. Main thread only.
class LoadingScreenController final : public Engine::Scene::Component, public ILoadingScreen {
public:
    static constexpr const char* MARKUP_RESOURCE = "UI/LoadingScreen";
    static constexpr const char* PANEL_SETTINGS_RESOURCE = "UI/PanelSettings";
    // Sorting order of a document the controller adds itself: above every screen of the scene.
    static constexpr int SORTING_ORDER = 1000;
    static const std::array<const char*, 5> Tips;

    void Inject(Engine::Di::Container& container) override;

    // progress from 0 to 1 (clamped): the bar's width in percent and the percentage, rounded to the
    // nearest integer with halves going to the even neighbour.
    void SetProgress(float progress) override;
    void SetStatus(const std::string& status) override;
    void SetTitle(const std::string& title) override;
    void SetMapName(const std::string& name) override;
    // Shows or hides the whole screen ("loading-root").
    void Show();
    void Hide();

    // The tip chosen at the last enable, or empty.
    const std::string& CurrentTip() const { return currentTip; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void ShowRandomTip();

    std::shared_ptr<Interfaces::IThemeService> themeService;
    UIDocument* uiDocument = nullptr;

    std::shared_ptr<Engine::Ui::VisualElement> root;
    std::shared_ptr<Engine::Ui::Label> titleLabel;
    std::shared_ptr<Engine::Ui::Label> mapNameLabel;
    std::shared_ptr<Engine::Ui::Label> percentLabel;
    std::shared_ptr<Engine::Ui::Label> statusLabel;
    std::shared_ptr<Engine::Ui::Label> tipLabel;
    std::shared_ptr<Engine::Ui::VisualElement> progressFill;
    std::shared_ptr<Engine::Ui::VisualElement> loadingBg;
    std::string currentTip;
};

}  // namespace Ui::LoadingScreen
