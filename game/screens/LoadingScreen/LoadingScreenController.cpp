/*
 * Fills a UI document with the loading markup, caches its elements by name and writes progress,
 * texts and a random tip into them. Awake finds or adds the document and gives it the markup;
 * OnEnable then looks the elements up, applies the background and picks a tip. Text or progress
 * set before that lookup has no element to land on and is dropped, since no setter stores its
 * value. The theme service has to be injected before OnEnable, the one place that uses it.
 */
#include "game/screens/LoadingScreen/LoadingScreenController.h"

#include "engine/di/Container.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualElement.h"
#include "engine/ui/VisualTreeAsset.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/core/Utils/Format.h"
#include "game/screens/Common/ScreenController.h"
#include "game/screens/Common/UIDocument.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Ui::LoadingScreen {

namespace {

// The nearest integer, a half going to the even neighbour.
long RoundHalfToEven(float value) {
    // Flooring goes downwards for negative values too, so the fraction always lies from 0 up to
    // but not including 1.
    const double floor = std::floor(static_cast<double>(value));
    const double fraction = static_cast<double>(value) - floor;
    long result = static_cast<long>(floor);
    // Only an exact half looks at parity: 12.5 floors to 12, which is even and stays, while 13.5
    // floors to 13, which is odd and becomes 14.
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) {
        ++result;
    }
    return result;
}

// A null root gives null instead of being dereferenced, so without a document each cached element
// simply becomes null and the setters skip it.
template <class T>
std::shared_ptr<T> FindIn(const std::shared_ptr<Engine::Ui::VisualElement>& documentRoot, const char* name) {
    return documentRoot ? documentRoot->Q<T>(name) : nullptr;
}

// Seeded once, at the first tip, and then shared by every controller, so later screens continue
// the same sequence rather than start a new one.
std::mt19937& TipRandom() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

const std::array<const char*, 5> LoadingScreenController::Tips = {
    "💡 Собирайте ресурсы у воды — там они обновляются быстрее",
    "💡 Не забывайте проверять карманы одежды",
    "💡 Компас в защищённом слоте не потеряется при гибели",
    "💡 Рюкзак увеличивает грузоподъёмность",
    "💡 Обращайте внимание на звуки — они предупреждают об опасности",
};

void LoadingScreenController::Inject(Engine::Di::Container& container) {
    themeService = container.TryResolve<Interfaces::IThemeService>();
}

void LoadingScreenController::Awake() {
    uiDocument = GetComponent<UIDocument>();
    // A document already on the object keeps its own sorting order and panel settings; only one
    // added here receives them.
    if (uiDocument == nullptr) {
        uiDocument = &gameObject().AddComponent<UIDocument>();
        uiDocument->SetSortingOrder(SORTING_ORDER);
        uiDocument->SetPanelSettings(Engine::Ui::UiResources::LoadPanelSettings(PANEL_SETTINGS_RESOURCE));
    }
    // Runs for a found document as well as an added one, replacing its markup; if the resource
    // fails to load, the document keeps what it had.
    if (auto markup = Engine::Ui::UiResources::LoadVisualTreeAsset(MARKUP_RESOURCE)) {
        uiDocument->SetVisualTreeAsset(std::move(markup));
    }
}

void LoadingScreenController::OnEnable() {
    if (uiDocument != nullptr) {
        uiDocument->EnsureShown();
    }
    const std::shared_ptr<Engine::Ui::VisualElement> documentRoot =
        uiDocument != nullptr ? uiDocument->RootVisualElement() : nullptr;
    // Looked up again on every enable. Only the background and the tip are applied here, so a
    // title, status or progress has to be set again if the tree has changed.
    root = FindIn<Engine::Ui::VisualElement>(documentRoot, "loading-root");
    titleLabel = FindIn<Engine::Ui::Label>(documentRoot, "loading-title");
    mapNameLabel = FindIn<Engine::Ui::Label>(documentRoot, "loading-map-name");
    percentLabel = FindIn<Engine::Ui::Label>(documentRoot, "loading-percent");
    statusLabel = FindIn<Engine::Ui::Label>(documentRoot, "loading-status");
    tipLabel = FindIn<Engine::Ui::Label>(documentRoot, "loading-tip");
    progressFill = FindIn<Engine::Ui::VisualElement>(documentRoot, "progress-fill");
    loadingBg = FindIn<Engine::Ui::VisualElement>(documentRoot, "loading-bg");
    ScreenController::SetThemedBackground(loadingBg, themeService.get(), "loading");
    ShowRandomTip();
}

void LoadingScreenController::ShowRandomTip() {
    // Without a label no tip is drawn and currentTip keeps its former value. The check for an
    // empty list also keeps size() - 1 below from wrapping round.
    if (!tipLabel || Tips.empty()) {
        return;
    }
    // Both bounds are inclusive, so five tips give an index from 0 to 4.
    std::uniform_int_distribution<std::size_t> pick(0, Tips.size() - 1);
    currentTip = Tips[pick(TipRandom())];
    tipLabel->SetText(currentTip);
}

void LoadingScreenController::SetProgress(float progress) {
    // NaN is replaced first because it would pass through the clamp unchanged. The bar takes the
    // unrounded percentage: 0.125 gives a width of 12.5 percent but the text "12%".
    const float p = std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, 1.0f) * 100.0f;
    if (progressFill) {
        progressFill->Style().width = Engine::Ui::Length::Percent(p);
    }
    if (percentLabel) {
        percentLabel->SetText(Utils::Format("{0}%", RoundHalfToEven(p)));
    }
}

void LoadingScreenController::SetStatus(const std::string& status) {
    if (statusLabel) {
        statusLabel->SetText(status);
    }
}

void LoadingScreenController::SetTitle(const std::string& title) {
    if (titleLabel) {
        titleLabel->SetText(title);
    }
}

void LoadingScreenController::SetMapName(const std::string& name) {
    if (mapNameLabel) {
        mapNameLabel->SetText(name);
    }
}

void LoadingScreenController::Show() {
    if (root) {
        root->Style().display = Engine::Ui::DisplayStyle::Flex;
    }
}

// Changes only the display style: the component stays enabled and its labels can still be written,
// and a later Show brings back the same tip.
void LoadingScreenController::Hide() {
    if (root) {
        root->Style().display = Engine::Ui::DisplayStyle::None;
    }
}

}  // namespace Ui::LoadingScreen
