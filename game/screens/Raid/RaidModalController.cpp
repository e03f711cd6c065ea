/*
 * Fills an overlay with one clickable card per map and turns a press of the start button into a
 * single slug handed to subscribers. SetMaps builds the cards and a slug-to-card table, SelectMap
 * uses that table to move the highlight, and StartRaid reads the stored slug, raises OnRaidStarted
 * and hides the overlay. SetMaps has no effect until Bind has found the list container.
 */
#include "game/screens/Raid/RaidModalController.h"

#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/match/interfaces/IMatchmakingService.h"

namespace Ui::Raid {

namespace {

using Engine::Ui::Label;
using Engine::Ui::VisualElement;

// badgeClass goes on the badge box and colorClass on the text inside it; a new difficulty needs
// both.
struct DifficultyLook {
    const char* badgeClass;
    const char* colorClass;
};

// The match is exact and case-sensitive, and whatever is not "easy" or "hard" falls through to the
// medium look. "Hard", for example, gives raid-difficulty-medium with color-gold, so a card has a
// badge style for any input.
DifficultyLook LookOf(const std::string& difficulty) {
    if (difficulty == "easy") {
        return {"raid-difficulty-easy", "color-green"};
    }
    if (difficulty == "hard") {
        return {"raid-difficulty-hard", "color-red"};
    }
    return {"raid-difficulty-medium", "color-gold"};
}

}  // namespace

RaidModalController::RaidModalController()
    : ScreenController(ScreenDef{TAG, "RaidModal", PanelSettingsRule::Optional, MissingMarkupLine::Short,
                                 BindingTime::AtOnce}) {}

void RaidModalController::Inject(Engine::Di::Container& container) {
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
}

void RaidModalController::Show() {
    gameObject().SetActive(true);
}

void RaidModalController::Close() {
    gameObject().SetActive(false);
}

void RaidModalController::Bind() {
    mapList = Find<VisualElement>("map-list");
    raidMode = Find<Label>("raid-mode");
    raidOnline = Find<Label>("raid-online");
    btnStart = Find<VisualElement>("btn-raid-start");
    btnCancel = Find<VisualElement>("btn-raid-cancel");
    closeBtn = Find<Label>("raid-close");

    // The cross, the cancel button and the backdrop share Close, so leaving by any of them raises
    // no OnRaidStarted.
    BindClick(closeBtn, [this] { Close(); });
    BindClick(btnCancel, [this] { Close(); });
    BindClick(btnStart, [this] { StartRaid(); });
    BindBackdropClose("raid-backdrop", [this] { Close(); });
}

void RaidModalController::SetMaps(const std::vector<RaidMapInfo>& maps) {
    if (!mapList) {
        return;
    }
    mapList->Clear();
    // The table is emptied together with the list, otherwise SelectMap could restyle a card that
    // is no longer shown.
    mapCards.clear();
    selectedMapSlug.reset();
    for (const RaidMapInfo& map : maps) {
        auto card = BuildCard(map);
        mapList->Add(card);
        // A later card with the same slug takes the entry; both cards stay in the list.
        mapCards[map.slug] = card;
    }
    // An empty list leaves no selection behind, and StartRaid then stops at its warning.
    if (!maps.empty()) {
        SelectMap(maps.front().slug);
    }
}

std::shared_ptr<VisualElement> RaidModalController::BuildCard(const RaidMapInfo& map) {
    auto card = MakeElement("raid-map-card");
    card->SetName("map-" + map.slug);
    // The click handler outlives this call, while map refers to the caller's data, so the handler
    // keeps its own copy of the slug.
    const std::string slug = map.slug;
    BindClick(card, [this, slug] { SelectMap(slug); });

    card->Add(MakeElement("raid-map-preview"));
    auto info = MakeElement("raid-map-info");
    info->Add(MakeLabel(map.name, "raid-map-name"));

    // The look depends on difficulty alone; the words on the badge come from difficultyLabel and
    // can change without affecting the colours.
    const DifficultyLook look = LookOf(map.difficulty);
    auto badges = MakeElement("raid-map-badges");
    auto badge = MakeElement("raid-difficulty-badge");
    badge->AddToClassList(look.badgeClass);
    auto badgeText = MakeLabel(map.difficultyLabel, "raid-difficulty-text");
    badgeText->AddToClassList(look.colorClass);
    badge->Add(badgeText);
    badges->Add(badge);
    badges->Add(MakeLabel("👥 " + map.players + "  ⏱ " + map.time, "raid-map-stats"));
    info->Add(badges);
    info->Add(MakeLabel("💰 " + map.rewards, "raid-map-rewards"));
    card->Add(info);
    return card;
}

// The old highlight is removed before the new one is added. With the steps swapped, clicking the
// selected card again would strip its own highlight.
void RaidModalController::SelectMap(const std::string& slug) {
    if (selectedMapSlug && !selectedMapSlug->empty()) {
        if (auto previous = mapCards.find(*selectedMapSlug); previous != mapCards.end()) {
            previous->second->RemoveFromClassList("raid-map-card-selected");
        }
    }
    selectedMapSlug = slug;
    if (auto card = mapCards.find(slug); card != mapCards.end()) {
        card->second->AddToClassList("raid-map-card-selected");
    }
}

void RaidModalController::SetOnlinePlayers(int count) {
    if (raidOnline) {
        raidOnline->SetText(Utils::Format("Онлайн: {0}", count));
    }
}

void RaidModalController::StartRaid() {
    if (!selectedMapSlug || selectedMapSlug->empty()) {
        Logging::Logger::Warning("Карта не выбрана", TAG);
        return;
    }
    // Handlers receive a reference to this copy, so it stays valid even if one of them calls
    // SetMaps and resets the selection.
    const std::string slug = *selectedMapSlug;
    Logging::Logger::Info("Начинаем рейд: " + slug, TAG);
    if (OnRaidStarted.HasSubscribers()) {
        OnRaidStarted.Invoke(slug);
    }
    // Handlers have already run by now, while the overlay was still active. It closes with or
    // without subscribers.
    Close();
}

void RaidModalController::Deactivate() {
    gameObject().SetActive(false);
}

bool RaidModalController::IsShown() const {
    return gameObject().ActiveInHierarchy();
}

// The caller must keep the returned id, since UnsubscribeRaidStarted needs it to remove the
// handler.
std::size_t RaidModalController::SubscribeRaidStarted(std::function<void(const std::string&)> handler) {
    return OnRaidStarted.Subscribe(std::move(handler));
}

void RaidModalController::UnsubscribeRaidStarted(std::size_t id) {
    OnRaidStarted.Unsubscribe(id);
}

}  // namespace Ui::Raid
