/*
 * Fills the profile card in one pass each time it is bound: elements are looked up by name, the
 * themed background is applied, the close controls are wired and placeholder values are written
 * through the public setters. Those setters write straight into the element pointers and keep no
 * copy of the data, so what they show lasts until the next bind overwrites it. A setter whose
 * element was not found does nothing. Closing runs the other way: the object goes inactive first,
 * then OnClosed tells the listeners.
 */
#include "game/screens/Overlays/ProfileOverlayController.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/core/Utils/Format.h"

namespace Ui::Profile {

ProfileOverlayController::ProfileOverlayController()
    : ScreenController(ScreenDef{TAG, "ProfileOverlay", PanelSettingsRule::Optional, MissingMarkupLine::Short,
                                 BindingTime::AtOnce}) {}

void ProfileOverlayController::Inject(Engine::Di::Container& container) {
    themeService = container.TryResolve<Interfaces::IThemeService>();
}

void ProfileOverlayController::Show() {
    gameObject().SetActive(true);
}

// The object is inactive before OnClosed is raised, so a handler that opens another screen or
// looks at this one finds the overlay already hidden.
void ProfileOverlayController::Close() {
    gameObject().SetActive(false);
    if (OnClosed.HasSubscribers()) {
        OnClosed.Invoke();
    }
}

// The lookup comes first because the other steps work on the pointers it sets. The placeholder
// comes last and overwrites name, level, date, stats and raids, so real data has to be set after
// the bind.
void ProfileOverlayController::Bind() {
    LookUpElements();
    SetThemedBackground(profileBg, themeService.get(), BACKGROUND_KEY);
    BindEvents();
    FillPlaceholder();
}

void ProfileOverlayController::LookUpElements() {
    using Engine::Ui::Label;
    using Engine::Ui::VisualElement;
    profileBg = Find<VisualElement>("profile-bg");
    closeBtn = Find<Label>("profile-close");
    usernameLabel = Find<Label>("username");
    levelText = Find<Label>("level-text");
    levelXp = Find<Label>("level-xp");
    levelBarFill = Find<VisualElement>("level-bar-fill");
    statsGrid = Find<VisualElement>("stats-grid");
    infoRegistered = Find<Label>("info-registered");
    raidsList = Find<VisualElement>("raids-list");
}

void ProfileOverlayController::BindEvents() {
    BindClick(closeBtn, [this] { Close(); });
    BindBackdropClose("profile-backdrop", [this] { Close(); });
}

void ProfileOverlayController::FillPlaceholder() {
    SetUsername("Игрок");
    SetLevel(1, 0, 1000);
    SetRegisteredDate("—");
    SetStats({
        {"0", "Рейдов", Engine::Color{0.855f, 0.647f, 0.125f, 1.0f}},
        {"0%", "Выживаемость", Engine::Color{0.376f, 0.718f, 0.424f, 1.0f}},
        {"0", "K/D", Engine::Color{0.769f, 0.306f, 0.306f, 1.0f}},
        {"0ч", "Время в игре", Engine::Color{0.357f, 0.608f, 0.835f, 1.0f}},
        {"0", "Убийств", Engine::Color{0.769f, 0.306f, 0.306f, 1.0f}},
    });
    // An empty list still clears the container, which removes any rows that the markup brought
    // along.
    SetRecentRaids({});
}

void ProfileOverlayController::SetUsername(const std::string& name) {
    if (usernameLabel) {
        usernameLabel->SetText(name);
    }
}

void ProfileOverlayController::SetRegisteredDate(const std::string& date) {
    if (infoRegistered) {
        infoRegistered->SetText(date);
    }
}

void ProfileOverlayController::SetLevel(int level, int currentXp, int maxXp) {
    if (levelText) {
        levelText->SetText(Utils::Format("Уровень {0}", level));
    }
    if (levelXp) {
        levelXp->SetText(Utils::Format("{0:N0} / {1:N0} XP", currentXp, maxXp));
    }
    if (levelBarFill) {
        // The cast comes before the division, since whole numbers would divide to 0 for any partly
        // filled level: 250 of 1000 gives 0.25 and a width of 25 percent. Testing maxXp first
        // keeps a zero out of the divisor.
        const float percent =
            maxXp > 0 ? static_cast<float>(currentXp) / static_cast<float>(maxXp) * 100.0f : 0.0f;
        levelBarFill->Style().width = Engine::Ui::Length::Percent(percent);
    }
}

// Replaces the whole grid and does not merge: the old tiles are cleared, then one tile per entry
// is added in the order of the vector.
void ProfileOverlayController::SetStats(const std::vector<ProfileStat>& stats) {
    if (!statsGrid) {
        return;
    }
    statsGrid->Clear();
    for (const ProfileStat& stat : stats) {
        auto tile = Engine::Ui::Make<Engine::Ui::VisualElement>();
        tile->AddToClassList("profile-stat");
        auto value = MakeLabel(stat.value, "profile-stat-value");
        // The colour is data of the single stat, so it is set on the element's own style, while
        // the look shared by all tiles comes from the style classes.
        value->Style().color = stat.color;
        tile->Add(value);
        tile->Add(MakeLabel(stat.label, "profile-stat-label"));
        statsGrid->Add(tile);
    }
}

// Works like SetStats: a repeated call replaces the earlier rows. In a row, location and result
// share the left block and the experience text stands beside it.
void ProfileOverlayController::SetRecentRaids(const std::vector<RaidEntry>& raids) {
    if (!raidsList) {
        return;
    }
    raidsList->Clear();
    for (const RaidEntry& raid : raids) {
        auto row = Engine::Ui::Make<Engine::Ui::VisualElement>();
        row->AddToClassList("profile-raid-row");
        auto left = Engine::Ui::Make<Engine::Ui::VisualElement>();
        left->AddToClassList("profile-raid-left");
        left->Add(MakeLabel(raid.location, "profile-raid-loc"));
        auto result = MakeLabel(raid.result, "profile-raid-result");
        // An entry without a colour class keeps the plain result style; the test keeps an empty
        // class name out of the list.
        if (!raid.colorClass.empty()) {
            result->AddToClassList(raid.colorClass);
        }
        left->Add(result);
        row->Add(left);
        row->Add(MakeLabel(raid.xp, "profile-raid-xp"));
        raidsList->Add(row);
    }
}

}  // namespace Ui::Profile
