/*
 * Keeps panel scaling, orientation classes and safe-area paddings in step with the screen. Awake
 * captures the landscape reference and runs a forced pass; afterwards Update runs a pass when the
 * size changes and a lighter scan on a timer. A pass stores the orientation, sets the panel,
 * restyles the documents and only then notifies the listeners, so handlers see the finished state.
 * The static instance pointer decides which component is in charge; a second one destroys its own
 * object.
 */
#include "game/screens/Responsive/ResponsiveUiManager.h"

#include "engine/core/Console.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/UiDocument.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualElement.h"

#include <cmath>
#include <sstream>
#include <string>

namespace Ui::Control {

namespace {

using Engine::Platform::Screen;

constexpr const char* PORTRAIT_CLASS = "portrait";
constexpr const char* LANDSCAPE_CLASS = "landscape";
constexpr const char* SAFE_AREA_CLASS = "safe-area";

}  // namespace

ResponsiveUiManager* ResponsiveUiManager::instance = nullptr;

ResponsiveUiManager& ResponsiveUiManager::EnsureCreated() {
    if (instance != nullptr) {
        return *instance;
    }
    Engine::Scene::GameObject& object = Engine::Scene::GameObject::Create(OBJECT_NAME);
    ResponsiveUiManager& manager = object.AddComponent<ResponsiveUiManager>();
    // Set here as well as in Awake, so that a later call finds the manager even if its Awake has
    // not run yet.
    instance = &manager;
    Engine::Scene::Object::DontDestroyOnLoad(object);
    return manager;
}

std::size_t ResponsiveUiManager::InstallStartupHook() {
    return Engine::Scene::SceneManager::Instance().AddSceneLoadedListener(
        [](Engine::Scene::Scene&) { EnsureCreated(); });
}

std::size_t ResponsiveUiManager::AddOrientationChangedListener(OrientationHandler handler) {
    // Ids count up from 1 and are not reused, so removing an id twice is harmless and 0 can mean
    // no listener.
    const std::size_t id = nextListenerId++;
    orientationChanged.emplace_back(id, std::move(handler));
    return id;
}

void ResponsiveUiManager::RemoveOrientationChangedListener(std::size_t id) {
    std::erase_if(orientationChanged, [id](const auto& entry) { return entry.first == id; });
}

void ResponsiveUiManager::Awake() {
    // The pointer may already name this component when EnsureCreated set it. A duplicate leaves
    // before woken is set, so its Update does nothing, and its OnDestroy leaves the real manager's
    // pointer alone.
    if (instance != nullptr && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    woken = true;
    panel = Engine::Ui::UiResources::LoadPanelSettings(PANEL_SETTINGS_RESOURCE);
    if (panel) {
        // Captured before the first scaling pass overwrites it; all later passes derive from this
        // copy.
        landscapeRef = panel->referenceResolution;
        baselineCaptured = true;
    } else {
        Engine::Console::Warning(std::string("[ResponsiveUiManager] PanelSettings не найдены по пути \"") +
                                 PANEL_SETTINGS_RESOURCE + "\" во встроенных ресурсах");
    }
    lastWidth = Screen::Width();
    lastHeight = Screen::Height();
    // Forced because isPortrait starts false: a landscape start would otherwise not count as a
    // change. Listeners added after this get no replay and should read IsPortrait.
    ApplyPanelScaling(true);
}

void ResponsiveUiManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void ResponsiveUiManager::Update() {
    if (!woken) {
        return;
    }
    const int width = Screen::Width();
    const int height = Screen::Height();
    if (width != lastWidth || height != lastHeight) {
        lastWidth = width;
        lastHeight = height;
        ApplyPanelScaling(false);
    }
    // Unscaled time keeps the scan running while game time is stopped. The timer restarts from
    // zero, so a one-second frame causes one scan, not three.
    scanTimer += Engine::Time::Time::UnscaledDeltaTime();
    if (scanTimer >= SCAN_INTERVAL) {
        scanTimer = 0.0f;
        ApplyToActiveRoots();
    }
}

void ResponsiveUiManager::ApplyPanelScaling(bool force) {
    const int width = Screen::Width();
    const int height = Screen::Height();
    // A square screen counts as landscape.
    const bool portrait = width < height;
    const bool changed = force || portrait != isPortrait;
    isPortrait = portrait;

    if (panel && baselineCaptured) {
        // Computed from the stored baseline, not by swapping the current value, so repeated passes
        // agree: 1920x1080 gives 1080x1920 in portrait however often this runs.
        if (portrait) {
            panel->referenceResolution = Engine::Vector2Int{landscapeRef.y, landscapeRef.x};
            panel->match = 0.0f;
        } else {
            panel->referenceResolution = landscapeRef;
            panel->match = 1.0f;
        }
    }

    // Runs after isPortrait is stored, as it reads that member, and on each pass, even when a
    // resize kept the orientation, because the insets may differ.
    ApplyToActiveRoots();

    if (panel) {
        std::ostringstream line;
        line << "[Responsive] " << (portrait ? "portrait" : "landscape")
             << " ref=" << panel->referenceResolution.x << "x" << panel->referenceResolution.y
             << " match=" << panel->match << " screen=" << width << "x" << height;
        Engine::Console::Log(line.str());
    }

    if (changed) {
        RaiseOrientationChanged(portrait);
    }
}

void ResponsiveUiManager::ApplyToActiveRoots() {
    for (Engine::Ui::UiDocument* document : Engine::Ui::UiDocument::EnabledDocuments()) {
        const std::shared_ptr<Engine::Ui::VisualElement>& root = document->RootVisualElement();
        if (!root) {
            continue;
        }
        // Both classes are set on each scan, so a root carries exactly one of them after a
        // rotation.
        root->EnableInClassList(PORTRAIT_CLASS, isPortrait);
        root->EnableInClassList(LANDSCAPE_CLASS, !isPortrait);
        for (const auto& element : root->Query<Engine::Ui::VisualElement>({}, SAFE_AREA_CLASS)) {
            ApplySafeAreaTo(*element);
        }
    }
}

void ResponsiveUiManager::ApplySafeAreaTo(Engine::Ui::VisualElement& element) {
    Engine::Ui::Panel* elementPanel = element.GetPanel();
    if (elementPanel == nullptr) {
        return;
    }
    const float treeWidth = elementPanel->VisualTree().Layout().width;
    const int screenWidth = Screen::Width();
    const int screenHeight = Screen::Height();
    // Written as a negated comparison so that a NaN width is refused too, along with an element
    // whose tree has no size yet.
    if (!(treeWidth > 0.0f) || screenWidth <= 0) {
        return;
    }
    // Panel units per screen pixel, taken from the width and used for all four sides.
    const float scale = treeWidth / static_cast<float>(screenWidth);
    if (!std::isfinite(scale) || !(scale > 0.0f)) {
        return;
    }
    const Engine::Rect safe = Screen::SafeArea();
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    const Engine::Ui::Length left = Engine::Ui::Length::Px(scale * safe.x);
    const Engine::Ui::Length right = Engine::Ui::Length::Px(scale * (width - (safe.x + safe.width)));
    // The safe area's y is counted from the bottom edge. On a screen 1000 high with y 30 and
    // height 900, the top inset is 70 and the bottom 30; at scale 0.5 the paddings are 35 and 15.
    const Engine::Ui::Length top = Engine::Ui::Length::Px(scale * (height - (safe.y + safe.height)));
    const Engine::Ui::Length bottom = Engine::Ui::Length::Px(scale * safe.y);
    const Engine::Ui::StyleValues& current = element.InlineStyle();
    if (current.paddingLeft == left && current.paddingRight == right && current.paddingTop == top &&
        current.paddingBottom == bottom) {
        return;  // unchanged: no restyle of the tree every scan
    }
    Engine::Ui::StyleValues& style = element.Style();
    style.paddingLeft = left;
    style.paddingRight = right;
    style.paddingTop = top;
    style.paddingBottom = bottom;
}

void ResponsiveUiManager::RaiseOrientationChanged(bool portrait) {
    // A copy: a listener may add or remove listeners.
    const auto listeners = orientationChanged;
    // Because the copy is walked, a listener removed during the round is still called in it, and
    // one added waits for the next change. Empty handlers are skipped, since calling one would
    // throw.
    for (const auto& [id, handler] : listeners) {
        if (handler) {
            handler(portrait);
        }
    }
}

}  // namespace Ui::Control
